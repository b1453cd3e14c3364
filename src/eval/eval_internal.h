// Shared pieces of the full evaluation, private to eval/.
#pragma once
#include <cstdlib>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/evaluate.h"

// Per-side sums collected by one full evaluation.
struct EvalTerms {
  int score[2];
  int mobility[2];
  int seventh[2];
  int open_files[2];
  int tropism[2];
};

// Highest and lowest set bit of a non-zero byte.
inline int high_bit(unsigned bits) { return 31 - __builtin_clz(bits); }
inline int low_bit(unsigned bits) { return __builtin_ctz(bits); }

// Adds the increment `value` (one of the MAP_* powers of two) to the count
// byte of every square of `squares`, carrying from bit to bit as the bytes
// would; a carry out of the top bit is lost, as in a byte.
inline void map_add(EvalScratch& x, int side, uint64_t squares, unsigned value) {
  uint64_t* plane = x.attack_map[side];
  for (int b = __builtin_ctz(value); b < 8 && squares; b++) {
    const uint64_t before = plane[b];
    plane[b] = before ^ squares;
    squares &= before;
  }
}
// The squares whose count byte has any of the bits of `bits` set.
inline uint64_t map_any(const EvalScratch& x, int side, unsigned bits) {
  uint64_t out = 0;
  for (int b = 0; b < 8; b++)
    if (bits >> b & 1) out |= x.attack_map[side][b];
  return out;
}
// The count byte of one square, only the bits of BITS read; 0 off the board.
template <unsigned BITS = 0xFF>
inline unsigned map_at(const EvalScratch& x, int side, Square s) {
  if (!on_board(s)) return 0;
  const int i = sq64(s);
  unsigned v = 0;
  for (int b = 0; b < 8; b++)
    if (BITS >> b & 1) v |= unsigned(x.attack_map[side][b] >> i & 1) << b;
  return v;
}

// Pattern and development terms of one side (its own score, usually negative).
int pattern_terms(const Position& s, int side);
// Clears the scratch maps and enters the pawns: pawn attacks, rank and file masks.
void pawn_pass(const Position& s, EvalScratch& x);
// Knights, bishops, rooks, queens of both sides; fills both attack maps.
void eval_pieces(const Position& s, EvalScratch& x, EvalTerms& t);
// Safety of the king of `side`, scored against it; sets its danger flag.
void eval_king_safety(const Position& s, EvalScratch& x, EvalTerms& t, int side);
// Hanging counts: White in the low nibble, Black in the high nibble.
int count_hanging(const Position& s, EvalScratch& x);
