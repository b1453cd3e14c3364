// Castling from any start: each right belongs to one rook, the king goes to
// the g- or c-file and the rook beside it, whatever squares the two started
// on. The rules are worked out once per set-up; a move only looks them up.
#include <algorithm>

#include "board/bitboard.h"
#include "board/pcsq.h"
#include "board/position.h"

namespace {

// The squares of one rank from a to b, both included.
uint64_t rank_span(Square a, Square b) {
  uint64_t bits = 0;
  for (Square s = std::min(a, b); s <= std::max(a, b); s++) bits |= square_bit(s);
  return bits;
}

CastleRule make_rule(int right, Square king_from, Square rook_from) {
  const int side = right >> 1;
  const bool queen_side = right & 1;
  const Square home = side == WHITE ? A1 : A8;
  const int king = WKING + 6 * side, rook = WROOK + 6 * side;
  CastleRule r{};
  r.king_from = king_from;
  r.rook_from = rook_from;
  r.king_to = home + (queen_side ? 2 : 6);
  r.rook_to = home + (queen_side ? 3 : 5);
  r.rook_via = r.king_to == rook_from ? king_from : rook_from;
  const uint64_t men = square_bit(king_from) | square_bit(rook_from);
  r.must_be_empty = (rank_span(king_from, r.king_to) | rank_span(rook_from, r.rook_to)) & ~men;
  r.king_path = rank_span(king_from, r.king_to) & ~square_bit(king_from);
  r.king_bits = square_bit(king_from) ^ square_bit(r.king_to);
  r.rook_bits = square_bit(rook_from) ^ square_bit(r.rook_to);
  r.piece_keys = piece_key[king][sq64(king_from)] ^ piece_key[king][sq64(r.king_to)] ^
                 piece_key[rook][sq64(rook_from)] ^ piece_key[rook][sq64(r.rook_to)];
  r.move = make_move(king_from, r.king_to, king, 0, 0, MOVE_CASTLE);
  return r;
}

constexpr Square STANDARD_ROOK[4] = {H1, A1, H8, A8};

}  // namespace

void Position::set_castle_rules(const Square king[2], const Square rook[4]) {
  for (uint8_t& k : castle_keep) k = 15;
  for (int i = 0; i < 4; i++) {
    const int side = i >> 1;
    if (rook[i] < 0) {
      // No right: the standard shape keeps the table whole; nothing reads it.
      castle_rules[i] = make_rule(i, side == WHITE ? E1 : E8, STANDARD_ROOK[i]);
      continue;
    }
    castle_rules[i] = make_rule(i, king[side], rook[i]);
    castle_keep[king[side]] &= uint8_t(~(3 << (2 * side)) & 15);
    castle_keep[rook[i]] &= uint8_t(~(1 << i) & 15);
  }
  for (int c = 0; c < 16; c++) {
    uint64_t key = castle_key[c];
    for (int i = 0; i < 4; i++)
      if ((c >> i & 1) && rook[i] >= 0 && rook[i] != STANDARD_ROOK[i]) key ^= piece_key[EMPTY][sq64(rook[i])];
    castle_keys[c] = key;
  }
}

void Position::set_standard_castle_rules() {
  static constexpr Square kings[2] = {E1, E8};
  set_castle_rules(kings, STANDARD_ROOK);
}

Move Position::castle_move_by_rook(Square rook) const {
  for (int i = 2 * player; i < 2 * player + 2; i++)
    if ((castle >> i & 1) && castle_rules[i].rook_from == rook) return castle_rules[i].move;
  return 0;
}

