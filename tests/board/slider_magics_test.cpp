// The lookup tables of slider attacks against the ray method, on random
// occupancies from sparse to crowded.
#include <gtest/gtest.h>

#include <random>

#include "board/slider_magics.h"

namespace {

TEST(SliderMagics, LookupsMatchRays) {
  std::mt19937_64 rng(11);
  for (int round = 0; round < 2000; round++) {
    Bitboard occupied = rng() & rng() & (round % 2 ? rng() : ~Bitboard(0));
    if (round % 3 == 0) occupied |= rng();
    for (int i = 0; i < 64; i++) {
      ASSERT_EQ(rook_reach(occupied, i), rook_attacks(occupied, i)) << i;
      ASSERT_EQ(bishop_reach(occupied, i), bishop_attacks(occupied, i)) << i;
    }
  }
}

}  // namespace
