// Shared pieces of the full evaluation, private to eval/.
#pragma once
#include <cstdlib>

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

inline uint8_t* side_map(EvalScratch& x, int side) { return x.attack_map_store[side] + 33; }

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
