// Attack queries answered from the piece masks, the square-difference table
// and the occupancy mask (for the squares between two on a line): no moves
// are generated and no arrays built.
#include "board/bitboard.h"
#include "board/position.h"

namespace {

// Every kind is tested with one mask AND; a slider on a line through the
// square then needs the squares between it and the square empty.
template <int SIDE>
int attacked_by(const Position& b, Square s, uint64_t occupied) {
  constexpr int base = SIDE * 6;
  const int i = sq64(s);
  const uint64_t* men = b.piece_masks;
  if (step_attacks.pawn[1 - SIDE][i] & men[WPAWN + base]) return 1;
  if (step_attacks.knight[i] & men[WKNIGHT + base]) return 1;
  if (step_attacks.king[i] & men[WKING + base]) return 1;
  const uint64_t queens = men[WQUEEN + base];
  const uint64_t sliders = ((men[WBISHOP + base] | queens) & open_reach.diagonal[i]) |
                           ((men[WROOK + base] | queens) & open_reach.straight[i]);
  return sliders && any_slider_reaches(sliders, i, occupied) ? 1 : 0;
}

}  // namespace

int Position::attacked(int side, Square s) const {
  if (side == WHITE) return attacked_by<WHITE>(*this, s, occupied);
  if (side == BLACK) return attacked_by<BLACK>(*this, s, occupied);
  return 0;
}

int Position::attacked_through(int side, Square s, uint64_t occupancy) const {
  if (side == WHITE) return attacked_by<WHITE>(*this, s, occupancy);
  if (side == BLACK) return attacked_by<BLACK>(*this, s, occupancy);
  return 0;
}

// Only the squares a move empties can open a line to the mover's king: when
// that king was safe before a move that is neither a king move nor en
// passant, the one line to look down is the one through the from square.
// Before the first recorded move nothing is known: that one is tested in full.
int Position::mover_king_attacked(bool was_in_check) const {
  const Move m = hstack[hply - 1].move;
  if (was_in_check || hply < 2 || piece_kind[move_piece(m)] == KING || (m & MOVE_EP))
    return attacked(player, king_square(opponent));
  const int k64 = low_index(piece_masks[WKING + 6 * opponent]);
  const int d = attack_table[move_from(m) - sq88(k64)].step;
  if (d == 0) return 0;
  // The first man on that line from the king, if it is a slider of the
  // mover's opponent that moves along it.
  const int line = line_rays.dir_index[17 + d];
  const int base = 6 * player;
  const uint64_t sliders = piece_masks[WQUEEN + base] | piece_masks[(line < 4 ? WROOK : WBISHOP) + base];
  return (ray_attacks(occupied, k64, line) & sliders) ? 1 : 0;
}

uint64_t Position::pinned_men(int side) const {
  const int k64 = low_index(piece_masks[WKING + 6 * side]);
  const int eb = 6 * (1 - side);
  const uint64_t queens = piece_masks[WQUEEN + eb];
  uint64_t snipers = ((piece_masks[WROOK + eb] | queens) & open_reach.straight[k64]) |
                     ((piece_masks[WBISHOP + eb] | queens) & open_reach.diagonal[k64]);
  uint64_t pinned = 0;
  for (; snipers; snipers &= snipers - 1) {
    const uint64_t between = between_masks.between[k64][low_index(snipers)] & occupied;
    if (between && !(between & (between - 1))) pinned |= between;
  }
  return pinned & side_masks[side];
}

int Position::line_blocked(Square a, Square b) const {
  int step = attack_table[b - a].step;
  if (step == 0) return 1;
  return path_clear(a, b, step) ? 0 : 1;
}

int Position::pinned_direction(Square s, int side) const {
  Square k = king_square(side);
  int d = attack_table[s - k].step;
  if (d == 0) return 0;
  if (!path_clear(s, k, -d)) return 0;  // another man shields the king
  const Square p = first_along(s, d);
  if (p < 0) return 0;
  int c = board[p];
  if (piece_color[c] == 1 - side && (piece_mask[c] & attack_table[p - k].flags)) return d;
  return 0;
}
