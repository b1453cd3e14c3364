// Making and unmaking an ordinary move: the inline bodies of do_move and
// undo_move, also inlined where a perft leaf is made and taken back at once.
// Promotions, castling, en passant and a capture's own steps go out of line
// (make_move.cpp).
#pragma once
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "board/bitboard.h"
#include "board/pcsq.h"
#include "board/position.h"

namespace move_making {

// Promotions, castling and en passant: the rare moves, made and taken back
// out of line so that the ordinary ones keep their few registers.
inline constexpr Move RARE_MOVE = 0x0F000000 | MOVE_EP | MOVE_CASTLE;

}  // namespace move_making

// Moves a man between two squares without touching lists: the nodes are
// exchanged so the man keeps its place in its list.
[[gnu::always_inline]] inline void Position::shift_node(Square from, Square to) {
  PieceNode* nf = square_node[from];
  PieceNode* nt = square_node[to];
  square_node[to] = nf;
  nf->square = to;
  square_node[from] = nt;
  nt->square = from;
}

// Both keys go into the record and come back from it as one 16-byte block:
// the record keeps each as its low half then its high half, which is how a
// little-endian machine holds a 64-bit word.
static_assert(offsetof(Position, pawn_hash_key) == offsetof(Position, hash_key) + 8);
static_assert(offsetof(HistoryEntry, pawn_hash_low) == offsetof(HistoryEntry, hash_low) + 8);
[[gnu::always_inline]] inline void Position::save_keys(HistoryEntry& h) const {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&h.hash_low, &hash_key, 16);
  } else {
    h.hash_low = uint32_t(hash_key);
    h.hash_high = uint32_t(hash_key >> 32);
    h.pawn_hash_low = uint32_t(pawn_hash_key);
    h.pawn_hash_high = uint32_t(pawn_hash_key >> 32);
  }
}
[[gnu::always_inline]] inline void Position::restore_keys(const HistoryEntry& h) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&hash_key, &h.hash_low, 16);
  } else {
    hash_key = h.hash_key();
    pawn_hash_key = h.pawn_hash_key();
  }
}

// UNDO: the record also keeps what the unmake restores (keys, rights,
// en-passant square, clock); without it the caller keeps them.
template <bool CHECKS, bool UNDO>
[[gnu::always_inline]] inline void Position::play(const Move& move_ref) {
  using namespace move_making;
  assert(hply < MAX_HISTORY);
  const Move move = move_ref;
  const int n = hply;
  HistoryEntry& h = hstack[n];
  h.move = move;
  if (UNDO) {
    h.castle = castle;
    h.epsquare = epsquare;
    h.fifty = fifty;
    save_keys(h);
  }
  const Square f = move_from(move), t = move_to(move);
  if (move & RARE_MOVE) {
    // En passant opens lines of its own: those are worked out on the board
    // before the move; castling and every other move on the masks after it.
    const bool passant = (move & MOVE_EP) != 0;
    if (CHECKS && passant) {
      h.checks = check_status(move, h.check_square);
    } else {
      h.checks = 0;
      h.check_square = 0;
    }
    make_rare(move);
    if (CHECKS && !passant)
      h.checks = (move & MOVE_CASTLE) ? castle_checks(h.check_square) : checks_after(f, t, h.check_square);
  } else {
    h.checks = 0;
    h.check_square = 0;
    make_ordinary(move);
    if (CHECKS) h.checks = checks_after(f, t, h.check_square);
  }
  hply = n + 1;
  player ^= 1;
  opponent ^= 1;
  assert(validate());
}

// A move with no promotion, castling or en passant, captures included. The
// captured man is taken off out of line (take_off_captured), so that the
// quiet move's path carries none of its values. Every field read more than
// once is read into a local first: a store through the board or a list node
// may alias any int of the position.
[[gnu::always_inline]] inline void Position::make_ordinary(Move move) {
  using namespace move_making;
  if (move & 0x00F00000) take_off_captured(move);
  const int us = player;
  const unsigned f = move & 0xFF, t = (move >> 8) & 0xFF;
  const unsigned m = (move >> 16) & 0xF;
  int* const bd = board;
  const int old_castle = castle, old_ep = epsquare, old_fifty = fifty;
  const bool pawn_move = piece_kind[m] == PAWN;
  const uint64_t moved = square_bits.bit[f] | square_bits.bit[t];
  occupied ^= moved;
  side_masks[us] ^= moved;
  piece_masks[m] ^= moved;
  bd[t] = int(m);
  bd[f] = EMPTY;
  shift_node(f, t);
  const uint64_t k = piece_key[m][sq64(int(f))] ^ piece_key[m][sq64(int(t))];
  uint64_t key = hash_key ^ k;
  pcsq_score[us] += pcsq[m][t] - pcsq[m][f];

  if (old_ep) key ^= ep_key[file_of(old_ep)];
  int ep = 0;
  if (pawn_move) {
    pawn_hash_key ^= k;
    if (int(t) - int(f) == 2 * pawn_dir[us]) {
      ep = int(f + t) / 2;
      key ^= ep_key[file_of(ep)];
    }
  }
  epsquare = ep;
  fifty = (pawn_move || (move & 0x00F00000)) ? 0 : old_fifty + 1;
  const int rights = old_castle & castle_keep[f] & castle_keep[t];
  if (rights != old_castle) {
    key ^= castle_keys[old_castle] ^ castle_keys[rights];
    castle = rights;
  }
  hash_key = key;
}

// Takes back the move of the last record: the keys, rights, en-passant
// square and clock come back from the record (undo_move out of line).
[[gnu::always_inline]] inline void Position::unmake_last() {
  using namespace move_making;
  assert(hply > 0);
  const int n = hply - 1;
  const HistoryEntry& h = hstack[n];
  const Move move = h.move;
  hply = n;
  const int us = opponent, them = player;
  player = us;
  opponent = them;
  castle = h.castle;
  epsquare = h.epsquare;
  fifty = h.fifty;
  hash_key = h.hash_key();
  pawn_hash_key = h.pawn_hash_key();
  if (move & RARE_MOVE) unmake_rare(move);
  else unmake_ordinary(move, us);
  assert(validate());
}

// Indices are taken unsigned: the move's fields never are negative, and the
// loads then need no sign extension. A captured man goes back out of line,
// so that the quiet move's path carries none of its values.
[[gnu::always_inline]] inline void Position::unmake_ordinary(Move move, unsigned us) {
  const unsigned f = move & 0xFF, t = (move >> 8) & 0xFF;
  const unsigned m = (move >> 16) & 0xF;
  const uint64_t moved = square_bits.bit[f] | square_bits.bit[t];
  int* const bd = board;
  PieceNode* const nt = square_node[t];
  PieceNode* const nf = square_node[f];
  side_masks[us] ^= moved;
  piece_masks[m] ^= moved;
  occupied ^= moved;
  bd[f] = int(m);
  bd[t] = EMPTY;
  square_node[f] = nt;
  square_node[t] = nf;
  nt->square = int(f);
  nf->square = int(t);
  pcsq_score[us] += pcsq[m][f] - pcsq[m][t];
  if (move & 0x00F00000) put_back_captured(move, us ^ 1);
}

// A perft leaf, made and taken back inline where the leaves are counted:
// do_move without the check status (nothing asks before the leaf is taken
// back; its record says no check) and undo_move. Nothing reads the record's
// keys, rights, en-passant square or clock before the leaf is taken back,
// so they are not written there: the caller holds them (LeafUndo) and the
// unmake restores them from it, out of registers the compiler can see.
[[gnu::always_inline]] inline Position::LeafUndo Position::make_leaf(Move move) {
  const LeafUndo undo{castle, epsquare, fifty, hash_key, pawn_hash_key};
  play<false, false>(move);
  return undo;
}
[[gnu::always_inline]] inline void Position::unmake_leaf(Move move, const LeafUndo& undo) {
  using namespace move_making;
  assert(hply > 0 && hstack[hply - 1].move == move);
  hply--;
  const int us = opponent;
  player = us;
  opponent = us ^ 1;
  castle = undo.castle;
  epsquare = undo.epsquare;
  fifty = undo.fifty;
  hash_key = undo.hash_key;
  pawn_hash_key = undo.pawn_hash_key;
  if (move & RARE_MOVE) unmake_rare(move);
  else unmake_ordinary(move, unsigned(us));
  assert(validate());
}
