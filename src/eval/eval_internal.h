// Shared pieces of the full evaluation, private to eval/.
#pragma once
#include <cstdlib>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/eval_tables.h"
#include "eval/eval_weights.h"
#include "eval/evaluate.h"

// Per-side sums collected by one full evaluation.
struct EvalTerms {
  int score[2];
  int mobility[2];
  int seventh[2];
  int open_files[2];
  int tropism[2];
};

// Whether the piece material left on both sides is an endgame's.
inline bool is_endgame(const Position& s) {
  return s.piece_material[WHITE] + s.piece_material[BLACK] <= evalt::ENDGAME_MATERIAL;
}

// Lowest set bit of a non-zero byte.
inline int low_bit(unsigned bits) { return __builtin_ctz(bits); }

// Bit count of a set known to hold few bits.
inline int sparse_count(Bitboard b) {
  int n = 0;
  for (; b; b &= b - 1) n++;
  return n;
}

// The files as masks, with the empty files -1 and 8 at both ends: index file + 1.
struct FileMasks {
  Bitboard file[10];
};
constexpr FileMasks make_file_masks() {
  FileMasks t{};
  for (int f = 0; f < 8; f++) t.file[f + 1] = 0x0101010101010101ULL << f;
  return t;
}
inline constexpr FileMasks file_masks = make_file_masks();

// The squares in front of a man of each side on its own file and on the two
// files beside it, by square index: where enemy pawns could still chase it.
struct FrontSpans {
  Bitboard file[2][64], adjacent[2][64];
};
constexpr FrontSpans make_front_spans() {
  FrontSpans t{};
  for (int side = WHITE; side <= BLACK; side++)
    for (int i = 0; i < 64; i++) {
      const int f = i & 7, r = i >> 3;
      for (int rr = 0; rr < 8; rr++) {
        if (side == WHITE ? rr <= r : rr >= r) continue;
        t.file[side][i] |= Bitboard(1) << (rr * 8 + f);
        if (f > 0) t.adjacent[side][i] |= Bitboard(1) << (rr * 8 + f - 1);
        if (f < 7) t.adjacent[side][i] |= Bitboard(1) << (rr * 8 + f + 1);
      }
    }
  return t;
}
inline constexpr FrontSpans front_spans = make_front_spans();

// Pawns of `side` attacking square t: 0, 1 or 2.
inline int pawn_hits(const EvalScratch& x, int side, Square t) {
  const int i = sq64(t);
  return int((x.pawn_west[side] >> i) & 1) + int((x.pawn_east[side] >> i) & 1);
}

// Pattern and development terms of one side (its own score, usually negative).
int pattern_terms(const Position& s, const EvalWeights& w, int side);
// Pawn masks, pawn files and pawn attack masks of both sides.
void pawn_masks(const Position& s, EvalScratch& x);
// How the piece pass counts: as the material needs, or forced (for tests)
// to the portable bit count or to the full count of every square.
enum : int { PIECES_CHOSEN = 0, PIECES_PORTABLE_COUNT = 1, PIECES_FULL_COUNTS = 2 };
// Knights, bishops, rooks, queens of both sides, after pawn_masks and
// eval_pawns. Leaves king safety its attack sets (threats) and returns the
// hanging counts: White in the low nibble, Black in the high nibble.
int eval_pieces(const Position& s, EvalScratch& x, EvalTerms& t, int mode = PIECES_CHOSEN);
// Each side's count byte of every square (index rank * 8 + file) as the
// piece pass finds it at its end, the kings entered: 64 per pawn, 16 per
// minor, 4 per rook or x-ray, 2 per queen, 1 for the king, with carries.
void attack_bytes(const Position& s, uint8_t bytes[2][64]);
// Pawns, pieces, kings and hanging men of a full evaluation, after the lazy
// cut. Returns the hanging counts; sets eval_flags.
int positional_terms(const Position& s, EvalScratch& x, EvalTerms& t);
// Safety of the king of `side`, scored against it; sets its danger flag.
void eval_king_safety(const Position& s, EvalScratch& x, EvalTerms& t, int side);
