// Centipawn piece values and the piece-square table. The positional tables
// are written from White's view with rank 8 on the first row, as a board
// diagram reads; Black reads them at the rank-mirrored square.
#include "eval/pcsq.h"

#include "board/types.h"

int pcsq[16][128];

const int piece_cp_value[16] = {0, 0, 975, 500, 325, 325, 100, 0, 975, 500, 325, 325, 100, 0, 0, 0};

namespace {

using Table = int[8][8];  // [7 - rank][file]

constexpr Table knight_pst = {
    {-30, -20, -20, -20, -20, -20, -20, -30},
    {-20, -10, -10, -10, -10, -10, -10, -20},
    {-15, -5, 0, 0, 0, 0, -5, -15},
    {-15, -5, 0, 5, 5, 0, -5, -15},
    {-10, -5, 0, 5, 5, 0, -5, -10},
    {-10, -5, 0, 0, 0, 0, -5, -10},
    {-10, -5, -5, -5, -5, -5, -5, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20},
};

constexpr Table bishop_pst = {
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -10, -10, -10, -10, -10, -10, -20},
    {-20, -5, 0, 0, 0, 0, -5, -20},
    {-15, -5, 0, 5, 5, 0, -5, -15},
    {-10, -5, 0, 5, 5, 0, -5, -10},
    {-10, -5, 0, 0, 0, 0, -5, -10},
    {-10, -5, -5, -5, -5, -5, -5, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20},
};

constexpr int rook_row[8] = {-6, -3, 0, 3, 3, 0, -3, -6};

constexpr Table queen_pst = {
    {-20, -20, -10, -10, -10, -10, -20, -20},
    {-20, -5, -5, -5, -5, -5, -5, -20},
    {-20, 0, 4, 4, 4, 4, 0, -20},
    {-10, 0, 4, 5, 5, 4, 0, -10},
    {-5, 0, 4, 5, 5, 4, 0, -5},
    {-5, 0, 4, 4, 4, 4, 0, -5},
    {-5, 0, 0, 0, 0, 0, 0, -5},
    {-5, -5, -5, -5, -5, -5, -5, -5},
};

constexpr Table pawn_pst = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {9, 14, 23, 34, 34, 23, 14, 9},
    {9, 14, 23, 34, 34, 23, 14, 9},
    {7, 11, 18, 30, 30, 18, 11, 7},
    {5, 8, 13, 26, 26, 13, 8, 5},
    {3, 5, 8, 12, 12, 8, 5, 3},
    {1, 2, 3, -5, -5, 3, 2, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

int at(const Table& t, Square s) { return t[7 - rank_of(s)][file_of(s)]; }

// Built before main so that positions set during static start-up or in tests
// see a complete table; init_pcsq rebuilds it identically.
struct PcsqInit {
  PcsqInit() { init_pcsq(); }
} pcsq_init;

}  // namespace

void init_pcsq() {
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 128; s++) pcsq[p][s] = p <= 12 ? piece_cp_value[p] : 0;
  for (Square s = 0; s < 120; s++) {
    if (!on_board(s)) continue;
    Square m = s ^ 0x70;
    pcsq[WKNIGHT][s] += at(knight_pst, s);
    pcsq[WBISHOP][s] += at(bishop_pst, s);
    pcsq[WROOK][s] += rook_row[file_of(s)];
    pcsq[WQUEEN][s] += at(queen_pst, s);
    pcsq[WPAWN][s] += at(pawn_pst, s);
    pcsq[BKNIGHT][s] += at(knight_pst, m);
    pcsq[BBISHOP][s] += at(bishop_pst, m);
    pcsq[BROOK][s] += rook_row[file_of(m)];
    pcsq[BQUEEN][s] += at(queen_pst, m);
    pcsq[BPAWN][s] += at(pawn_pst, m);
  }
}
