// Set-ups of the game board run in-process: the board routines change only
// the board, and each set-up that takes tells the search driver once.
#include "driver/game_board.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver/engine.h"
#include "driver/long_game.h"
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

// A game far longer than the board's own history: every position taken back
// to is the one played, with its clock, check status and repetitions, also
// across the plies the board dropped and took back from the record.
TEST(GameBoard, LongGamesAreTakenBackWithTheirDrawRules) {
  struct Seen {
    uint64_t key;
    int fifty;
    bool in_check;
    int repetitions;
  };
  auto seen = [] { return Seen{game.hash_key, game.fifty, game.in_check(), game.repetitions(2)}; };
  for (unsigned seed : {1u, 2u}) {
    set_game_start_position();
    std::vector<Seen> forward{seen()};
    const std::vector<std::string> moves = talvern_test::random_game(4000, seed);
    ASSERT_EQ(moves.size(), 4000u);
    set_game_start_position();
    for (const std::string& m : moves) {
      ASSERT_TRUE(play_move_unjudged(m.c_str())) << m;
      forward.push_back(seen());
      EXPECT_LT(game.hply, BOARD_HISTORY_HIGH + 1);
    }
    EXPECT_EQ(game_plies(), 4000);
    for (int ply = 4000; ply > 0; --ply) {
      const Seen& want = forward[ply];
      const Seen now = seen();
      // Past fifty 101 every position is a draw, and the board keeps only
      // the repetitions a smaller count can still need.
      const bool counted = want.fifty <= BOARD_HISTORY_KEEP;
      ASSERT_TRUE(now.key == want.key && now.fifty == want.fifty && now.in_check == want.in_check &&
                  (!counted || now.repetitions == want.repetitions))
          << "seed " << seed << " ply " << ply;
      ASSERT_TRUE(take_back_game_move());
    }
    EXPECT_EQ(game.hash_key, forward[0].key);
    EXPECT_FALSE(take_back_game_move());
  }
}

// Longer than the record: the game goes on, and take-backs reach as far as
// the record keeps plies.
TEST(GameBoard, AGameLongerThanTheRecordKeepsItsLatestPlies) {
  set_game_start_position();
  const int plies = GAME_RECORD_SIZE + 1000;
  for (const std::string& m : talvern_test::knight_shuffle(plies)) ASSERT_TRUE(play_move_unjudged(m.c_str()));
  EXPECT_EQ(game_plies(), plies);
  EXPECT_GT(game_record_first(), 0);
  const int kept = plies - game_record_first();
  EXPECT_GE(kept, GAME_RECORD_SIZE / 2);
  int taken = 0;
  while (take_back_game_move()) ++taken;
  EXPECT_EQ(taken, kept);
  EXPECT_EQ(game_plies(), game_record_first());
  set_game_start_position();
}

}  // namespace
