// The mask tables against plain walks on the 0x88 board: slider reaches on
// random occupancies (sparse and crowded), jumps, steps, pawn captures and
// the squares between two squares.
#include <gtest/gtest.h>

#include <random>

#include "board/bitboard.h"

namespace {

Bitboard walk(Bitboard occupied, Square from, const int* dirs, int n) {
  Bitboard out = 0;
  for (int i = 0; i < n; i++)
    for (Square s = from + dirs[i]; on_board(s); s += dirs[i]) {
      out |= square_bit(s);
      if (occupied & square_bit(s)) break;
    }
  return out;
}

Bitboard steps(Square from, const int* offsets, int n) {
  Bitboard out = 0;
  for (int i = 0; i < n; i++)
    if (on_board(from + offsets[i])) out |= square_bit(from + offsets[i]);
  return out;
}

constexpr int STRAIGHT[4] = {16, -16, 1, -1};
constexpr int DIAGONAL[4] = {17, 15, -15, -17};

TEST(Bitboard, SliderReachesMatchWalks) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 3000; round++) {
    // Every third occupancy is crowded, the others sparse; the corner
    // squares the scans use as sentinels are occupied now and then.
    Bitboard occupied = rng() & rng();
    if (round % 3 == 0) occupied |= rng();
    if (round % 5 == 0) occupied |= square_bit(A1) | square_bit(H8);
    for (Square s = 0; s < 128; s++) {
      if (!on_board(s)) continue;
      ASSERT_EQ(rook_attacks(occupied, sq64(s)), walk(occupied, s, STRAIGHT, 4)) << s;
      ASSERT_EQ(bishop_attacks(occupied, sq64(s)), walk(occupied, s, DIAGONAL, 4)) << s;
    }
  }
  EXPECT_EQ(bit_count(rook_attacks(0, sq64(D4))), 14);
  EXPECT_EQ(bit_count(bishop_attacks(0, sq64(A1))), 7);
}

TEST(Bitboard, StepsPawnsAndBetween) {
  constexpr int jumps[8] = {18, -18, 14, -14, 33, -33, 31, -31};
  constexpr int king[8] = {1, -1, 16, -16, 17, -17, 15, -15};
  constexpr int white_pawn[2] = {15, 17}, black_pawn[2] = {-15, -17};
  for (Square a = 0; a < 128; a++) {
    if (!on_board(a)) continue;
    const int i = sq64(a);
    EXPECT_EQ(step_attacks.knight[i], steps(a, jumps, 8)) << a;
    EXPECT_EQ(step_attacks.king[i], steps(a, king, 8)) << a;
    EXPECT_EQ(step_attacks.pawn[WHITE][i], steps(a, white_pawn, 2)) << a;
    EXPECT_EQ(step_attacks.pawn[BLACK][i], steps(a, black_pawn, 2)) << a;
    for (Square b = 0; b < 128; b++) {
      if (!on_board(b)) continue;
      Bitboard expected = 0;
      const int step = attack_table[b - a].step;
      if (step)
        for (Square s = a + step; s != b; s += step) expected |= square_bit(s);
      ASSERT_EQ(squares_between(a, b), expected) << a << " " << b;
    }
  }
  EXPECT_EQ(bit_count(step_attacks.knight[sq64(A1)]), 2);
  EXPECT_EQ(squares_between(A1, H8), squares_between(H8, A1));
  EXPECT_EQ(bit_count(squares_between(A1, H8)), 6);
}

}  // namespace
