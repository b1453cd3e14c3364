// Making and unmaking moves. Everything is incremental: a few board entries,
// list links, counters and key XORs per move; unmaking restores the keys,
// rights, en-passant square and clock from the history record.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/pcsq.h"
#include "board/position.h"

namespace {

// Rights that survive a move from or to each square.
struct CastleMask {
  int keep[128];
  constexpr CastleMask() : keep() {
    for (int& k : keep) k = 15;
    keep[E1] = ~(CASTLE_WK | CASTLE_WQ) & 15;
    keep[A1] = ~CASTLE_WQ & 15;
    keep[H1] = ~CASTLE_WK & 15;
    keep[E8] = ~(CASTLE_BK | CASTLE_BQ) & 15;
    keep[A8] = ~CASTLE_BQ & 15;
    keep[H8] = ~CASTLE_BK & 15;
  }
};
constexpr CastleMask castle_mask;

}  // namespace

// Moves a man between two squares without touching lists: the nodes are
// exchanged so the man keeps its place in its list.
#define SHIFT_NODE(from, to)            \
  do {                                  \
    PieceNode* nf = square_node[from];  \
    PieceNode* nt = square_node[to];    \
    square_node[to] = nf;               \
    nf->square = (to);                  \
    square_node[from] = nt;             \
    nt->square = (from);                \
  } while (0)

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

[[gnu::noinline]] int Position::check_status(Move move, int& square) const {
  Square f = move_from(move), t = move_to(move);
  int p = move_promotion(move);
  int w = p ? p : board[f];
  Square k = king_square(opponent);
  int result = 0;
  square = 0;

  // The man on t checks from there.
  if (piece_kind[w] == PAWN) {
    int d = k - t;
    if (d == pawn_dir[player] + 1 || d == pawn_dir[player] - 1) result = 1;
  } else if (attack_table[k - t].flags & piece_mask[w]) {
    int kind = piece_kind[w];
    if (kind == KING || kind == KNIGHT) {
      result = 1;
    } else {
      int line = attack_table[t - k].step;
      Square goal = t;
      // A promoting pawn still stands on f: when f lies on the line, the
      // new piece sees through it.
      if (p && attack_table[t - f].step == line) {
        line = attack_table[f - k].step;
        goal = f;
      }
      if (path_clear(k, goal, line)) result = 1;
    }
  }

  // The man behind which the mover stood: a discovered check when the mover
  // leaves the line.
  // -1 when none: a1 is square 0.
  auto slider_behind = [&](Square from, int d) {
    const Square s = first_along(from, d);
    if (s < 0) return -1;
    const int c = board[s];
    return piece_color[c] == player && (piece_mask[c] & attack_table[s - k].flags) ? s : -1;
  };
  auto add_other = [&](Square s) {
    if (result & 2) result |= 1;  // a second line opened: treat as double check
    result |= 2;
    square = s;
  };
  int d = attack_table[f - k].step;
  if (d && std::abs(d) != std::abs(attack_table[t - f].step)) {
    if (first_along(k, d) == f)
      if (Square x = slider_behind(f, d); x >= 0) add_other(x);
  }

  if (move & MOVE_CASTLE) {
    Square r = t > f ? t - 1 : t + 1;
    if ((attack_table[r - k].flags & 0x04) && !(result & 2)) {
      bool open = rank_of(r) == rank_of(k) ? !line_blocked(f, k) : !line_blocked(r, k);
      if (open) add_other(r);
    }
  }

  if (move & MOVE_EP) {
    Square c = t - pawn_dir[player];
    int e = attack_table[c - k].step;
    if (e == 1 || e == -1) {
      // Both pawns leave the king's rank: look past the farther one.
      Square nearer = king_distance(f, k) < king_distance(c, k) ? f : c;
      Square farther = nearer == f ? c : f;
      if (!line_blocked(nearer, k))
        if (Square x = slider_behind(farther, e); x >= 0) add_other(x);
    } else if (e != 0 && e != 16 && e != -16) {
      if (!line_blocked(c, k))
        if (Square x = slider_behind(c, e); x >= 0) add_other(x);
    }
  }
  return result;
}

// The check status of a move that is neither castling nor en passant, read
// off the masks once it is made (before the sides swap): the man now on t
// checks, or the line from the king through the emptied f reaches one of
// the mover's sliders. The king was not attacked before the move, so a
// slider seen down that line can only have been uncovered by it.
[[gnu::noinline]] int Position::checks_after(Square f, Square t, int& square) const {
  const int k64 = low_index(piece_masks[WKING + 6 * opponent]);
  const Square k = sq88(k64);
  const int w = board[t];
  int result = 0;
  if (piece_kind[w] == PAWN) {
    const int d = k - t;
    if (d == pawn_dir[player] + 1 || d == pawn_dir[player] - 1) result = 1;
  } else if (attack_table[k - t].flags & piece_mask[w]) {
    const int kind = piece_kind[w];
    if (kind == KING || kind == KNIGHT || !(between_masks.between[sq64(t)][k64] & occupied)) result = 1;
  }
  square = 0;
  const int d = attack_table[f - k].step;
  if (d) {
    const int line = line_rays.dir_index[17 + d];
    const int base = 6 * player;
    const uint64_t sliders = (piece_masks[WQUEEN + base] | piece_masks[(line < 4 ? WROOK : WBISHOP) + base]) &
                             ~square_bit(t);
    if (const uint64_t seen = ray_attacks(occupied, k64, line) & sliders) {
      result |= 2;
      square = low_square(seen);
    }
  }
  return result;
}

// Flattened: the list links are worth inlining here, the hottest caller.
// The check status routines stay out of line (noinline above): inlined, they
// crowd the make's registers and it spills.
[[gnu::flatten]] void Position::do_move(const Move& move) { play<true>(move); }
void Position::do_move_unchecked(const Move& move) { play<false>(move); }

namespace {
// Promotions, castling and en passant: the rare moves, made and taken back
// out of line so that the ordinary ones keep their few registers.
constexpr Move RARE_MOVE = 0x0F000000 | MOVE_EP | MOVE_CASTLE;
}  // namespace

template <bool CHECKS>
[[gnu::always_inline]] inline void Position::play(const Move& move_ref) {
  assert(hply < MAX_HISTORY);
  const Move move = move_ref;
  const int n = hply;
  HistoryEntry& h = hstack[n];
  h.move = move;
  h.castle = castle;
  h.epsquare = epsquare;
  h.fifty = fifty;
  save_keys(h);
  const Square f = move_from(move), t = move_to(move);
  if (move & RARE_MOVE) {
    // Castling and en passant open lines of their own: those are worked out
    // on the board before the move, every other move on the masks after it.
    const bool special = (move & (MOVE_EP | MOVE_CASTLE)) != 0;
    if (CHECKS && special) {
      h.checks = check_status(move, h.check_square);
    } else {
      h.checks = 0;
      h.check_square = 0;
    }
    make_rare(move);
    if (CHECKS && !special) h.checks = checks_after(f, t, h.check_square);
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
  SHIFT_NODE(f, t);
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
  const int rights = old_castle & castle_mask.keep[f] & castle_mask.keep[t];
  if (rights != old_castle) {
    key ^= castle_key[old_castle] ^ castle_key[rights];
    castle = rights;
  }
  hash_key = key;
}

// The man an ordinary capture takes, off its square t (which the mover then
// fills): keys, lists, masks, counts.
[[gnu::noinline]] void Position::take_off_captured(Move move) {
  const int them = opponent;
  const Square t = move_to(move);
  const int x = move_captured(move);
  const int t64 = sq64(t);
  const uint64_t to_bit = square_bits.bit[t];
  const uint64_t k = piece_key[x][t64];
  hash_key ^= k;
  pcsq_score[them] -= pcsq[x][t];
  unlink_node(x, square_node[t]);
  piece_masks[x] ^= to_bit;
  side_masks[them] ^= to_bit;
  occupied ^= to_bit;
  if (piece_kind[x] == PAWN) {
    pawn_hash_key ^= k;
    pawn_count[them]--;
  } else {
    piece_material[them] -= piece_value[x];
  }
  man_count[x]--;
  all_man_count--;
}

[[gnu::noinline]] void Position::make_rare(Move move) {
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move), p = move_promotion(move);
  if (x) {
    Square c = (move & MOVE_EP) ? t - pawn_dir[player] : t;
    uint64_t key = piece_key[x][sq64(c)];
    hash_key ^= key;
    pcsq_score[opponent] -= pcsq[x][c];
    unlink_node(x, square_node[c]);
    board[c] = EMPTY;
    occupied ^= square_bit(c);
    piece_masks[x] ^= square_bit(c);
    side_masks[opponent] ^= square_bit(c);
    if (piece_kind[x] == PAWN) {
      pawn_hash_key ^= key;
      pawn_count[opponent]--;
    } else {
      piece_material[opponent] -= piece_value[x];
    }
    man_count[x]--;
    all_man_count--;
  }

  const uint64_t moved = square_bit(f) | square_bit(t);
  occupied ^= moved;
  side_masks[player] ^= moved;
  if (p) {
    const int q = WPAWN + 6 * player;
    piece_masks[q] ^= square_bit(f);
    piece_masks[p] ^= square_bit(t);
    board[t] = p;
    board[f] = EMPTY;
    link_node(p, square_node[t]);
    unlink_node(q, square_node[f]);
    uint64_t pawn_key = piece_key[q][sq64(f)];
    hash_key ^= pawn_key ^ piece_key[p][sq64(t)];
    pawn_hash_key ^= pawn_key;
    pawn_count[player]--;
    piece_material[player] += piece_value[p];
    pcsq_score[player] += pcsq[p][t] - pcsq[q][f];
    man_count[q]--;
    man_count[p]++;
  } else {
    piece_masks[m] ^= moved;
    board[t] = m;
    board[f] = EMPTY;
    SHIFT_NODE(f, t);
    uint64_t key = piece_key[m][sq64(f)] ^ piece_key[m][sq64(t)];
    hash_key ^= key;
    if (piece_kind[m] == PAWN) pawn_hash_key ^= key;
    pcsq_score[player] += pcsq[m][t] - pcsq[m][f];
  }

  if (move & MOVE_CASTLE) {
    const int r = WROOK + 6 * player;
    Square from = t > f ? t + 1 : t - 2, to = t > f ? t - 1 : t + 1;
    board[to] = r;
    board[from] = EMPTY;
    const uint64_t rook = square_bit(from) | square_bit(to);
    occupied ^= rook;
    piece_masks[r] ^= rook;
    side_masks[player] ^= rook;
    SHIFT_NODE(from, to);
    hash_key ^= piece_key[r][sq64(from)] ^ piece_key[r][sq64(to)];
    pcsq_score[player] += pcsq[r][to] - pcsq[r][from];
  }

  if (epsquare) hash_key ^= ep_key[file_of(epsquare)];
  if (piece_kind[m] == PAWN) {
    fifty = 0;
    if (t - f == 2 * pawn_dir[player]) {
      epsquare = (f + t) / 2;
      hash_key ^= ep_key[file_of(epsquare)];
    } else {
      epsquare = 0;
    }
  } else {
    epsquare = 0;
    fifty = x ? 0 : fifty + 1;
  }

  int rights = castle & castle_mask.keep[f] & castle_mask.keep[t];
  if (rights != castle) {
    hash_key ^= castle_key[castle] ^ castle_key[rights];
    castle = rights;
  }

}

void Position::undo_move() {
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

// The man an ordinary capture took, back on its square t (emptied by the
// mover going back) and into its list directly after the head.
[[gnu::noinline]] void Position::put_back_captured(Move move, unsigned them) {
  const unsigned t = (move >> 8) & 0xFF, x = (move >> 20) & 0xF;
  const uint64_t to_bit = square_bits.bit[t];
  board[t] = int(x);
  occupied ^= to_bit;
  pcsq_score[them] += pcsq[x][t];
  piece_masks[x] ^= to_bit;
  side_masks[them] ^= to_bit;
  link_node(int(x), square_node[t]);
  if (piece_kind[x] == PAWN) pawn_count[them]++;
  else piece_material[them] += piece_value[x];
  man_count[x]++;
  all_man_count++;
}

[[gnu::noinline]] void Position::unmake_rare(Move move) {
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move), p = move_promotion(move);

  if (move & MOVE_CASTLE) {
    const int r = WROOK + 6 * player;
    Square home = t > f ? t + 1 : t - 2, now = t > f ? t - 1 : t + 1;
    board[home] = r;
    board[now] = EMPTY;
    const uint64_t rook = square_bit(home) | square_bit(now);
    occupied ^= rook;
    piece_masks[r] ^= rook;
    side_masks[player] ^= rook;
    SHIFT_NODE(now, home);
    pcsq_score[player] += pcsq[r][home] - pcsq[r][now];
  }

  const uint64_t moved = square_bit(f) | square_bit(t);
  occupied ^= moved;
  side_masks[player] ^= moved;
  if (p) {
    const int q = WPAWN + 6 * player;
    piece_masks[q] ^= square_bit(f);
    piece_masks[p] ^= square_bit(t);
    board[f] = q;
    board[t] = EMPTY;
    link_node(q, square_node[f]);
    unlink_node(p, square_node[t]);
    pcsq_score[player] += pcsq[q][f] - pcsq[p][t];
    pawn_count[player]++;
    piece_material[player] -= piece_value[p];
    man_count[q]++;
    man_count[p]--;
  } else {
    piece_masks[m] ^= moved;
    board[f] = m;
    board[t] = EMPTY;
    SHIFT_NODE(t, f);
    pcsq_score[player] += pcsq[m][f] - pcsq[m][t];
  }

  if (x) {
    Square c = (move & MOVE_EP) ? t - pawn_dir[player] : t;
    pcsq_score[opponent] += pcsq[x][c];
    board[c] = x;
    occupied ^= square_bit(c);
    piece_masks[x] ^= square_bit(c);
    side_masks[opponent] ^= square_bit(c);
    link_node(x, square_node[c]);
    if (piece_kind[x] == PAWN) pawn_count[opponent]++;
    else piece_material[opponent] += piece_value[x];
    man_count[x]++;
    all_man_count++;
  }
}

void Position::copy_from(const Position& src) {
  auto own = [&](const PieceNode* n) { return n ? square_node[n->square] : nullptr; };
  for (Square s = 0; s < 128; s++) {
    if (!on_board(s)) continue;
    board[s] = src.board[s];
    square_node[s] = &nodes[s];
    nodes[s].square = s;
  }
  for (Square s = 0; s < 128; s++) {
    if (!on_board(s)) continue;
    const PieceNode* n = src.square_node[s];
    nodes[s].prev = own(n->prev);
    nodes[s].next = own(n->next);
  }
  for (int c = 0; c < 15; c++) plist[c] = (c >= WKING && c <= BPAWN) ? own(src.plist[c]) : nullptr;

  player = src.player;
  opponent = src.opponent;
  castle = src.castle;
  epsquare = src.epsquare;
  fifty = src.fifty;
  hply = src.hply;
  hash_key = src.hash_key;
  pawn_hash_key = src.pawn_hash_key;
  occupied = src.occupied;
  for (int c = 0; c < 16; c++) piece_masks[c] = src.piece_masks[c];
  side_masks[WHITE] = src.side_masks[WHITE];
  side_masks[BLACK] = src.side_masks[BLACK];
  for (int side = 0; side < 2; side++) {
    pcsq_score[side] = src.pcsq_score[side];
    pawn_count[side] = src.pawn_count[side];
    piece_material[side] = src.piece_material[side];
  }
  for (int c = 0; c < 15; c++) man_count[c] = src.man_count[c];
  all_man_count = src.all_man_count;
  for (int i = 0; i <= hply && i < MAX_HISTORY; i++) hstack[i] = src.hstack[i];
}
