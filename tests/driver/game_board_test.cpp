// Set-ups of the game board run in-process, where the search driver's memory
// of the last set-up can be seen.
#include "driver/game_board.h"

#include <gtest/gtest.h>

#include "driver/engine.h"
#include "driver/time_control.h"

namespace {

TEST(GameBoard, ARefusedSetUpLeavesTheGameAndTheSearchMemoryAlone) {
  ASSERT_TRUE(set_game_position("4k3/8/8/8/8/8/8/R3K3 w - - "));
  const uint64_t key = game.hash_key;
  // Each of these passes set_fen's own checks and is refused afterwards.
  for (const char* fen : {"4k3/8/8/8/8/8/8/P3K3 w - - ",    // pawn on the first rank
                          "4k3/8/8/8/8/8/8/4K2r b - - "}) {  // the side not to move in check
    new_position = false;
    double_time = false;
    root_score = prev_score = 37;
    last_book_ply = 5;
    EXPECT_FALSE(set_game_position(fen)) << fen;
    EXPECT_EQ(game.hash_key, key) << fen;
    EXPECT_FALSE(new_position) << fen;
    EXPECT_FALSE(double_time) << fen;
    EXPECT_EQ(root_score, 37) << fen;
    EXPECT_EQ(prev_score, 37) << fen;
    EXPECT_EQ(last_book_ply, 5) << fen;
  }
  // A set-up that takes is a new position for the driver.
  EXPECT_TRUE(set_game_position("4k3/8/8/8/8/8/8/Q3K3 b - - "));
  EXPECT_TRUE(new_position);
  EXPECT_TRUE(double_time);
  EXPECT_EQ(last_book_ply, 0);
}

}  // namespace
