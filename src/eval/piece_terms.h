// The placement terms of the piece pass that need no attack counts:
// outposts, seventh ranks, rook files and passers, tropism.
#pragma once
#include <cstdlib>

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"

// The piece codes of SIDE and of its enemy, and the board seen from SIDE.
template <int SIDE>
struct SideCodes {
  static constexpr int OTHER = 1 - SIDE;
  static constexpr int KING = WKING + 6 * SIDE, QUEEN = WQUEEN + 6 * SIDE, ROOK = WROOK + 6 * SIDE,
                       BISHOP = WBISHOP + 6 * SIDE, KNIGHT = WKNIGHT + 6 * SIDE,
                       PAWN = WPAWN + 6 * SIDE;
  static constexpr int E_KING = WKING + 6 * OTHER, E_QUEEN = WQUEEN + 6 * OTHER,
                       E_ROOK = WROOK + 6 * OTHER, E_BISHOP = WBISHOP + 6 * OTHER,
                       E_KNIGHT = WKNIGHT + 6 * OTHER, E_PAWN = WPAWN + 6 * OTHER;
  static constexpr int rel_rank(Square s) { return SIDE == WHITE ? rank_of(s) : 7 - rank_of(s); }
  static constexpr Square view(Square s) { return SIDE == WHITE ? s : s ^ 0x70; }
};

// The king distance of two squares (indices rank * 8 + file).
struct SquarePairs {
  int8_t v[64][64];
};
constexpr SquarePairs make_distance_pairs() {
  SquarePairs t{};
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) t.v[a][b] = int8_t(king_distance(sq88(a), sq88(b)));
  return t;
}
inline constexpr SquarePairs distance_pairs = make_distance_pairs();

// Fewer safe squares than the piece needs costs more the farther it has
// advanced (relative rank r).
inline int low_safety_penalty(const EvalWeights& w, int safe, int r) {
  if (safe == 0) return w.no_safe_square[r];
  if (safe == 1) return w.one_safe_square[r];
  return 0;
}

// Worth of a minor of SIDE on an outpost square of index i (v from the outpost
// table): more when no enemy pawn can ever chase it away, more again for the
// own pawns that guard it (`pawn_guarded`: an own pawn attacks the square).
template <int SIDE>
int outpost(const EvalScratch& x, int i, int v, bool pawn_guarded) {
  const Bitboard theirs = x.pawns[1 - SIDE];
  int score = v;
  if (!(theirs & front_spans.adjacent[SIDE][i])) {
    score += v;  // no enemy pawn can ever chase it away
    if (!(theirs & front_spans.file[SIDE][i])) {
      // One more for each own pawn diagonally behind it.
      const Bitboard guards = x.pawns[SIDE] & step_attacks.pawn[1 - SIDE][i];
      if (guards) score += (guards & (guards - 1)) ? 2 * v : v;
    } else if (pawn_guarded) {
      score += v;
    }
  }
  return score;
}

// Seventh-rank test shared by rooks and queens: on the enemy's second or
// first rank with the enemy king cut off there or enemy pawns to attack.
template <int SIDE>
bool on_seventh(const Position& s, const EvalScratch& x, Square sq) {
  using S = SideCodes<SIDE>;
  if (S::rel_rank(sq) < 6) return false;
  if (S::rel_rank(s.king_square(S::OTHER)) >= S::rel_rank(sq)) return true;
  constexpr Bitboard ENEMY_SECOND_RANK = SIDE == WHITE ? 0xFFULL << 48 : 0xFFULL << 8;
  return (x.pawns[S::OTHER] & ENEMY_SECOND_RANK) != 0;
}

// Everything a rook of SIDE on sq scores besides its mobility and pins;
// dist_trop is its tropism by distance to the enemy king, endgame whether
// the piece material left is an endgame's.
template <int SIDE>
void rook_placement(const Position& s, const EvalScratch& x, EvalTerms& t, Square sq, Square enemy_king,
                    int dist_trop, bool endgame) {
  using namespace evalt;
  using S = SideCodes<SIDE>;
  const EvalWeights& w = *x.weights;
  const int f = file_of(sq), r = rank_of(sq);
  if (on_seventh<SIDE>(s, x, sq)) {
    t.seventh[SIDE] += SEVENTH_ROOK_COUNT;
  } else if (endgame && x.pawns[S::OTHER]) {
    // Rook level with the enemy's most advanced pawn rank attacks it from the side.
    const Bitboard theirs = x.pawns[S::OTHER];
    if (r == (SIDE == WHITE ? high_index(theirs) : low_index(theirs)) >> 3) t.score[SIDE] += w.rook_endgame_rank[0];
  }

  if (!(x.pawn_files[SIDE] & (1 << f))) {
    t.open_files[SIDE] += (x.all_pawn_files & (1 << f)) ? 1 : 2;
    const int file_trop = w.file_tropism[std::abs(file_of(enemy_king) - f)];
    t.tropism[SIDE] += dist_trop > file_trop ? dist_trop : file_trop;
  } else {
    t.tropism[SIDE] += dist_trop;
  }

  // Rooks belong behind passed pawns, their own and the enemy's.
  if (x.passed_files[SIDE] & (1 << f)) {
    const Bitboard on_file = x.pawns[SIDE] & file_masks.file[f + 1];
    if (SIDE == WHITE ? r < high_index(on_file) >> 3 : r > low_index(on_file) >> 3) t.score[SIDE] += w.rook_behind_passer[0];
  }
  if (x.passed_files[S::OTHER] & (1 << f)) {
    const Bitboard on_file = x.pawns[S::OTHER] & file_masks.file[f + 1];
    if (SIDE == WHITE ? r > low_index(on_file) >> 3 : r < high_index(on_file) >> 3) t.score[SIDE] += w.rook_behind_passer[0];
  }
}
