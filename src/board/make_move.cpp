// Making and unmaking moves. Everything is incremental: a few board entries,
// list links, counters and key XORs per move; unmaking restores the keys,
// rights, en-passant square and clock from the history record.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>

#include "board/make_move.h"

using move_making::RARE_MOVE;

// Not asked for castling, whose check status is read off the board once the
// two men stand on their squares (castle_checks).
[[gnu::noinline]] int Position::check_status(Move move, int& square) const {
  assert(!(move & MOVE_CASTLE));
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
[[gnu::flatten]] void Position::do_move(const Move& move) { play<true, true>(move); }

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

// A castling's check, read once both men stand on their new squares (before
// the sides swap). Only lines along the home rank or up the rook's file can
// open: every other line through the squares the men left runs off the board
// behind them. The enemy king was not in check before, so every rook or queen
// that sees it now gives check; two of them make a double check.
[[gnu::noinline]] int Position::castle_checks(int& square) const {
  const int k64 = low_index(piece_masks[WKING + 6 * opponent]);
  const int base = 6 * player;
  const uint64_t seen = rook_attacks(occupied, k64) & (piece_masks[WROOK + base] | piece_masks[WQUEEN + base]);
  square = 0;
  if (!seen) return 0;
  square = low_square(seen);
  return (seen & (seen - 1)) ? 3 : 2;
}

// The king and the rook lifted off together and put down on their targets:
// either may land where the other stood, or stay where it is. The nodes move
// as two exchanges, the king's first; when the king lands on the rook's
// square, that exchange has already carried the rook's node to the king's
// old square (rook_via), from which the second exchange takes it on.
[[gnu::always_inline]] inline void Position::place_castling_men(const CastleRule& c, int king, int rook) {
  int* const bd = board;
  bd[c.king_from] = EMPTY;
  bd[c.rook_from] = EMPTY;
  bd[c.king_to] = king;
  bd[c.rook_to] = rook;
  shift_node(c.king_from, c.king_to);
  shift_node(c.rook_via, c.rook_to);
}

[[gnu::always_inline]] inline void Position::lift_castling_men(const CastleRule& c, int king, int rook) {
  int* const bd = board;
  bd[c.king_to] = EMPTY;
  bd[c.rook_to] = EMPTY;
  bd[c.king_from] = king;
  bd[c.rook_from] = rook;
  shift_node(c.rook_to, c.rook_via);
  shift_node(c.king_to, c.king_from);
}

namespace {

// What a castling adds to the mover's pcsq_score, read from the table as it
// stands: the evaluation's weights may rebuild it after the rules were set.
inline PcsqScore castle_gain(const CastleRule& c, int king, int rook) {
  return pcsq[king][c.king_to] - pcsq[king][c.king_from] + pcsq[rook][c.rook_to] - pcsq[rook][c.rook_from];
}

}  // namespace

// Castling on its own path: every square is known from the rules, and no
// man is taken, promoted or passed.
[[gnu::noinline]] void Position::make_castle(Move move) {
  const int us = player;
  const CastleRule& c = castle_rules[castle_right_index(move)];
  const int king = WKING + 6 * us, rook = WROOK + 6 * us;
  const uint64_t moved = c.king_bits ^ c.rook_bits;
  occupied ^= moved;
  side_masks[us] ^= moved;
  piece_masks[king] ^= c.king_bits;
  piece_masks[rook] ^= c.rook_bits;
  place_castling_men(c, king, rook);
  pcsq_score[us] += castle_gain(c, king, rook);
  uint64_t key = hash_key ^ c.piece_keys;
  if (const int ep = epsquare) key ^= ep_key[file_of(ep)];
  epsquare = 0;
  fifty++;
  const int old = castle, rights = old & castle_keep[c.king_from];
  hash_key = key ^ castle_keys[old] ^ castle_keys[rights];
  castle = rights;
}

[[gnu::noinline]] void Position::unmake_castle(Move move) {
  const int us = player;
  const CastleRule& c = castle_rules[castle_right_index(move)];
  const int king = WKING + 6 * us, rook = WROOK + 6 * us;
  const uint64_t moved = c.king_bits ^ c.rook_bits;
  occupied ^= moved;
  side_masks[us] ^= moved;
  piece_masks[king] ^= c.king_bits;
  piece_masks[rook] ^= c.rook_bits;
  lift_castling_men(c, king, rook);
  pcsq_score[us] -= castle_gain(c, king, rook);
}

[[gnu::noinline]] void Position::make_rare(Move move) {
  if (move & MOVE_CASTLE) return make_castle(move);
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
    shift_node(f, t);
    uint64_t key = piece_key[m][sq64(f)] ^ piece_key[m][sq64(t)];
    hash_key ^= key;
    if (piece_kind[m] == PAWN) pawn_hash_key ^= key;
    pcsq_score[player] += pcsq[m][t] - pcsq[m][f];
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

  int rights = castle & castle_keep[f] & castle_keep[t];
  if (rights != castle) {
    hash_key ^= castle_keys[castle] ^ castle_keys[rights];
    castle = rights;
  }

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

void Position::undo_move() { unmake_last(); }

[[gnu::noinline]] void Position::unmake_rare(Move move) {
  if (move & MOVE_CASTLE) return unmake_castle(move);
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move), p = move_promotion(move);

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
    shift_node(t, f);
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
  for (int i = 0; i < 4; i++) castle_rules[i] = src.castle_rules[i];
  for (int c = 0; c < 16; c++) castle_keys[c] = src.castle_keys[c];
  for (Square s = 0; s < 128; s++) castle_keep[s] = src.castle_keep[s];
  shredder_castling = src.shredder_castling;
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
