// Set-ups of the game board run in-process: the board routines change only
// the board, and each set-up that takes tells the search driver once.
#include "driver/game_board.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/engine.h"
#include "search/search_driver.h"

namespace {

const SearchMemory REMEMBERED{37, 37, true, false};

void expect_memory(int root, int prev, bool doubled, const char* what) {
  EXPECT_EQ(search_memory.root_score, root) << what;
  EXPECT_EQ(search_memory.prev_score, prev) << what;
  EXPECT_EQ(search_memory.score_in_doubt, REMEMBERED.score_in_doubt) << what;
  EXPECT_EQ(search_memory.double_time, doubled) << what;
}

TEST(GameBoard, EverySetUpThatTakesIsANewPositionForTheSearchDriver) {
  const char* up = "4k3/8/8/8/8/8/PP6/RN2K3 w - - ";  // White is up R + N + 2P
  struct Case {
    const char* what;
    std::function<void()> set_up;
    int balance;
  } cases[] = {
      {"setboard", [&] { ASSERT_TRUE(set_game_position(up)); }, 1000},
      {"start position", [] { set_game_start_position(); }, 0},
      {"mirror", [&] { ASSERT_TRUE(set_game_position(up)); search_memory = REMEMBERED; mirror_game(); }, -1000},
  };
  for (const Case& c : cases) {
    search_memory = REMEMBERED;
    c.set_up();
    expect_memory(c.balance, c.balance, true, c.what);
  }
  // The board routines alone leave the driver's memory as it was.
  search_memory = REMEMBERED;
  EXPECT_TRUE(game.set_fen(up));
  game.mirror();
  game.set_start_position();
  expect_memory(37, 37, false, "board routines");
}

TEST(GameBoard, ARefusedSetUpLeavesTheGameAndTheSearchMemoryAlone) {
  ASSERT_TRUE(set_game_position("4k3/8/8/8/8/8/8/R3K3 w - - "));
  const uint64_t key = game.hash_key;
  // Each of these passes set_fen's own checks and is refused afterwards.
  for (const char* fen : {"4k3/8/8/8/8/8/8/P3K3 w - - ",    // pawn on the first rank
                          "4k3/8/8/8/8/8/8/4K2r b - - "}) {  // the side not to move in check
    search_memory = REMEMBERED;
    EXPECT_FALSE(set_game_position(fen)) << fen;
    EXPECT_EQ(game.hash_key, key) << fen;
    expect_memory(37, 37, false, fen);
  }
}

}  // namespace
