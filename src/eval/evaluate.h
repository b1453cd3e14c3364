// Static evaluation: the entry point and its two stand-alone steps.
#pragma once
#include <cstdint>

#include "board/types.h"

class Position;
struct PersonalityParams;
struct EvalWeights;

enum : int { EVAL_FULL = 0, EVAL_LAZY_ALLOWED = 1, EVAL_LAZY_ONLY = 2 };

// eval_flags bits of an EvalResult.
enum : int { EVAL_FLAG_LAZY = 1, EVAL_FLAG_WHITE_KING_DANGER = 2, EVAL_FLAG_BLACK_KING_DANGER = 4 };

// What an evaluation leaves with its search node: the search reads the
// flags and hanging counts, and the node's children read the scores for
// their lazy estimate. The two bytes sit together as in the cache entry.
struct EvalResult {
  int32_t eval_score, lazy_score;
  uint8_t eval_flags, hanging;
};

// The lazy cut of a search node below the root: its window and its parent's
// evaluation, whose positional part the estimate borrows.
struct LazyCut {
  const EvalResult& parent;
  int alpha, beta;
};

// What one full evaluation builds and reads again: pawn masks, attack sets,
// the parameter set. Rebuilt by every full evaluation and read by nothing
// after it, so it lives for one call of evaluate (on that call's stack: one
// per thread with no record to carry it), not in any position or search
// record.
struct EvalScratch {
  const PersonalityParams* eval_params = nullptr;
  const EvalWeights* weights = nullptr;  // for the material left, chosen with eval_params
  // Each side's pawns; their files as bits (bit f is file f), both sides' too.
  // The ranks of a file (pawn_ranks) and the ranks holding pawns
  // (pawn_rank_bits) are read off these masks where a term needs them; the
  // per-file bytes are built only for the structure terms, by pawn_ranks() in
  // pawns.cpp when the pawn hash misses.
  uint64_t pawns[2];
  uint8_t pawn_files[2];
  uint8_t all_pawn_files;
  uint8_t passed_files[2];
  uint8_t eval_flags = 0;  // EVAL_FLAG_* bits found on the way, handed to the result
  // Squares a side's pawns attack, by capture direction (toward the a-file,
  // toward the h-file), so a square two pawns hit counts twice.
  uint64_t pawn_west[2], pawn_east[2];
  // What the piece pass leaves king safety, per attacking side: squares with
  // its queen's count bit, with any other count bit (its king too), with a
  // rook or minor count bit (rooks and x-rays; one to three minors), and
  // squares it attacks with more than the king.
  struct KingThreats {
    uint64_t queen, other, rook_or_minor_bits, beyond_king;
  } threats[2];
};

// The evaluation never leaves -EVAL_LIMIT .. EVAL_LIMIT: beyond it the
// search would read a mate, and the caches' 16-bit fields would wrap. The
// weights' ranges allow scores ten times as large (fifteen men at 3,000
// each, king attack and mobility scaled up); a position that far ahead
// needs no finer grading than a clear win.
inline constexpr int EVAL_LIMIT = MATE_BOUND - 1;
static_assert(EVAL_LIMIT <= INT16_MAX, "the evaluation caches hold scores in 16 bits");
constexpr int eval_bounded(int v) {
  if (unsigned(v + EVAL_LIMIT) <= unsigned(2 * EVAL_LIMIT)) [[likely]]
    return v;
  return v > 0 ? EVAL_LIMIT : -EVAL_LIMIT;
}

// Score of the position from the side to move's view, also left in result.
// EVAL_LAZY_ALLOWED takes the lazy cut only when `cut` is given.
int evaluate(const Position& s, EvalResult& result, int mode, const LazyCut* cut = nullptr);

// Material, imbalance and endgame scales; chooses eval_params and weights. Both scales
// must be 8 on entry. Returns 1 when score is final (side to move's view),
// 0 when score is White minus Black and the evaluation goes on.
int eval_material(const Position& s, EvalScratch& x, int& score, int& white_scale, int& black_scale);

// Pawn structure and passed pawns, White minus Black, already scaled. Needs
// the pawn pass of the full evaluation; sets passed_files.
int eval_pawns(const Position& s, EvalScratch& x);
