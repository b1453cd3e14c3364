// Centipawn piece values and the piece-square table from which every side's
// running material-plus-position sum pcsq_score is kept. The positional
// tables are written from White's view with rank 8 on the first row, as a
// board diagram reads; Black reads them at the rank-mirrored square. The
// table holds these values from the start (built at compile time, so it is
// complete before any position is set); the evaluation's weights may replace
// them between searches (set_pcsq), after which positions recount their sums.
#pragma once

#include <cstdint>

#include "board/types.h"

// An entry of the table and a side's running sum hold two numbers in one
// word: the value the sum stands for in the low 32 bits and, when the
// evaluation's weights give endgame piece values or square tables of their
// own, the endgame's difference from it in the high 32 bits (0 otherwise,
// so that the word is the plain value). The one addition of a move keeps
// both, and the evaluation blends the difference in without counting the
// men again.
using PcsqScore = int64_t;
constexpr PcsqScore pcsq_pack(int value, int endgame_delta) {
  return PcsqScore(uint64_t(int64_t(endgame_delta)) << 32) + value;
}
constexpr int pcsq_value(PcsqScore s) { return int32_t(uint32_t(uint64_t(s))); }
constexpr int pcsq_endgame_delta(PcsqScore s) { return int32_t(uint32_t((uint64_t(s) + 0x80000000u) >> 32)); }
static_assert(pcsq_value(pcsq_pack(-305, -20) + pcsq_pack(100, 7)) == -205 &&
              pcsq_endgame_delta(pcsq_pack(-305, -20) + pcsq_pack(100, 7)) == -13);

inline constexpr int piece_cp_value[16] = {0, 0, 975, 500, 325, 325, 100, 0, 975, 500, 325, 325, 100, 0, 0, 0};

namespace pcsq_parts {

using Table = int[8][8];  // [7 - rank][file]

inline constexpr Table knight_pst = {
    {-30, -20, -20, -20, -20, -20, -20, -30},
    {-20, -10, -10, -10, -10, -10, -10, -20},
    {-15, -5, 0, 0, 0, 0, -5, -15},
    {-15, -5, 0, 5, 5, 0, -5, -15},
    {-10, -5, 0, 5, 5, 0, -5, -10},
    {-10, -5, 0, 0, 0, 0, -5, -10},
    {-10, -5, -5, -5, -5, -5, -5, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20},
};

inline constexpr Table bishop_pst = {
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -10, -10, -10, -10, -10, -10, -20},
    {-20, -5, 0, 0, 0, 0, -5, -20},
    {-15, -5, 0, 5, 5, 0, -5, -15},
    {-10, -5, 0, 5, 5, 0, -5, -10},
    {-10, -5, 0, 0, 0, 0, -5, -10},
    {-10, -5, -5, -5, -5, -5, -5, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20},
};

inline constexpr int rook_row[8] = {-6, -3, 0, 3, 3, 0, -3, -6};

inline constexpr Table queen_pst = {
    {-20, -20, -10, -10, -10, -10, -20, -20},
    {-20, -5, -5, -5, -5, -5, -5, -20},
    {-20, 0, 4, 4, 4, 4, 0, -20},
    {-10, 0, 4, 5, 5, 4, 0, -10},
    {-5, 0, 4, 5, 5, 4, 0, -5},
    {-5, 0, 4, 4, 4, 4, 0, -5},
    {-5, 0, 0, 0, 0, 0, 0, -5},
    {-5, -5, -5, -5, -5, -5, -5, -5},
};

inline constexpr Table pawn_pst = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {9, 14, 23, 34, 34, 23, 14, 9},
    {9, 14, 23, 34, 34, 23, 14, 9},
    {7, 11, 18, 30, 30, 18, 11, 7},
    {5, 8, 13, 26, 26, 13, 8, 5},
    {3, 5, 8, 12, 12, 8, 5, 3},
    {1, 2, 3, -5, -5, 3, 2, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr int at(const Table& t, Square s) { return t[7 - rank_of(s)][file_of(s)]; }

}  // namespace pcsq_parts

// [PieceCode][Square]: value + positional bonus.
struct PcsqTable {
  PcsqScore entry[16][128];
  constexpr const PcsqScore* operator[](int code) const { return entry[code]; }
};

constexpr PcsqTable init_pcsq() {
  using namespace pcsq_parts;
  PcsqTable t{};
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 128; s++) t.entry[p][s] = p <= 12 ? piece_cp_value[p] : 0;
  for (Square s = 0; s < 120; s++) {
    if (!on_board(s)) continue;
    const Square m = s ^ 0x70;
    t.entry[WKNIGHT][s] += at(knight_pst, s);
    t.entry[WBISHOP][s] += at(bishop_pst, s);
    t.entry[WROOK][s] += rook_row[file_of(s)];
    t.entry[WQUEEN][s] += at(queen_pst, s);
    t.entry[WPAWN][s] += at(pawn_pst, s);
    t.entry[BKNIGHT][s] += at(knight_pst, m);
    t.entry[BBISHOP][s] += at(bishop_pst, m);
    t.entry[BROOK][s] += rook_row[file_of(m)];
    t.entry[BQUEEN][s] += at(queen_pst, m);
    t.entry[BPAWN][s] += at(pawn_pst, m);
  }
  return t;
}

inline PcsqTable pcsq = init_pcsq();

// Rebuilds pcsq from values [queen, rook, bishop, knight, pawn] and their
// square tables (64 entries as drawn, rank 8 first); kings and empty squares
// 0. With endgame values and tables as well, each entry also carries their
// difference; true when any differs.
bool set_pcsq(const int value[5], const int* const square[5], const int* eg_value = nullptr,
              const int* const* eg_square = nullptr);
