// Attack queries answered from the piece lists, the square-difference table
// and the occupancy mask (for the squares between two on a line): no moves
// are generated and no arrays built.
#include "board/position.h"

namespace {

template <int SIDE>
int attacked_by(const Position& b, Square s) {
  constexpr int base = SIDE * 6;
  if (SIDE == WHITE) {
    if (b.board[s - 17] == WPAWN || b.board[s - 15] == WPAWN) return 1;
  } else {
    if (b.board[s + 17] == BPAWN || b.board[s + 15] == BPAWN) return 1;
  }
  for (const PieceNode* n = b.plist[WKNIGHT + base]; n; n = n->next)
    if (attack_table[s - n->square].flags & 0x10) return 1;
  constexpr int sliders[3][2] = {{WBISHOP + base, 0x08}, {WROOK + base, 0x04}, {WQUEEN + base, 0x02}};
  for (const auto& kind : sliders)
    for (const PieceNode* n = b.plist[kind[0]]; n; n = n->next) {
      const AttackEntry& e = attack_table[s - n->square];
      if ((e.flags & kind[1]) && b.path_clear(n->square, s, e.step)) return 1;
    }
  return (attack_table[s - b.plist[WKING + base]->square].flags & 0x01) ? 1 : 0;
}

}  // namespace

int Position::attacked(int side, Square s) const {
  if (side == WHITE) return attacked_by<WHITE>(*this, s);
  if (side == BLACK) return attacked_by<BLACK>(*this, s);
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
  const Square k = king_square(opponent);
  const int d = attack_table[move_from(m) - k].step;
  if (d == 0) return 0;
  const Square s = first_along(k, d);
  if (s < 0) return 0;
  const int c = board[s];
  return piece_color[c] == player && (piece_mask[c] & attack_table[s - k].flags & 0x0E) ? 1 : 0;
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
