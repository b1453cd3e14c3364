/*
 * Plays short move lists from set positions and checks how the end of the game is reported. Each
 * test hands the resulting position to check_game_end through one helper, which pairs the returned
 * code with the printed result line: 0 while the game goes on, 1 for a White mate, 2 for a Black
 * mate, 3 for a draw. Some tests also ask is_draw about the same position, because its repetition
 * and fifty-move limits differ from those of the reported result.
 */
#include <gtest/gtest.h>

#include "board/position.h"
#include "board/board_fixture.h"
#include "driver/game_end.h"

namespace {

struct Ended {
  int code;
  std::string text;
};

// Standard output is captured around the call alone, so the text must match the whole result line,
// and an unfinished game must print nothing.
Ended game_end(Position& s) {
  testing::internal::CaptureStdout();
  int code = check_game_end(s);
  return {code, testing::internal::GetCapturedStdout()};
}

}  // namespace

TEST(GameEnd, MateAndStalemate) {
  struct Case {
    const char* fen;
    const char* moves;
    int code;
    const char* text;
  } cases[] = {
      {START_FEN, "f2f3 e7e5 g2g4 d8h4", 2, "0-1 {Black mates}\n"},
      {START_FEN, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", 1, "1-0 {White mates}\n"},
      {"7k/8/5QK1/8/8/8/8/8 w - - 0 1", "f6f7", 3, "1/2-1/2 {Stalemate}\n"},
      {START_FEN, "e2e4", 0, ""},
      // Mate first, even when the move also completes the fifty moves.
      {"7k/8/6K1/8/8/8/8/R7 w - - 99 1", "a1a8", 1, "1-0 {White mates}\n"},
      {"7k/8/6K1/8/8/8/8/R7 w - - 99 1", "a1a2", 3, "1/2-1/2 {Draw by fifty move rule}\n"},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    ASSERT_TRUE(play(*s, c.moves)) << c.moves;
    Ended e = game_end(*s);
    EXPECT_EQ(e.code, c.code) << c.moves;
    EXPECT_EQ(e.text, c.text) << c.moves;
    EXPECT_TRUE(s->validate());
  }
}

TEST(GameEnd, MateBeforeRepetition) {
  auto s = position("7k/8/6K1/8/8/8/8/R7 w - - 10 1");
  ASSERT_TRUE(play(*s, "a1a2 h8g8 a2a1 g8h8 a1a8"));
  // Make the mated position look seen twice before: mate still comes first.
  s->hstack[s->hply - 2].hash_low = uint32_t(s->hash_key);
  // The key is stored in two 32-bit halves, so both are overwritten. Entries two and four plies
  // back have the same side to move as now.
  s->hstack[s->hply - 2].hash_high = uint32_t(s->hash_key >> 32);
  s->hstack[s->hply - 4].hash_low = uint32_t(s->hash_key);
  s->hstack[s->hply - 4].hash_high = uint32_t(s->hash_key >> 32);
  EXPECT_EQ(game_end(*s).text, "1-0 {White mates}\n");
}

TEST(GameEnd, Repetition) {
  auto s = position(START_FEN);
  ASSERT_TRUE(play(*s, "g1f3 g8f6 f3g1 f6g8"));
  // Second time on the board: the game goes on, the search calls it a draw.
  EXPECT_EQ(game_end(*s).code, 0);
  EXPECT_TRUE(s->is_draw());
  // The window ends at the last irreversible move.
  s->fifty = 3;
  EXPECT_FALSE(s->is_draw());
  // The first occurrence lies four plies back, so a clock of 3 hides it and 4 just reaches it.
  s->fifty = 4;
  ASSERT_TRUE(play(*s, "g1f3 g8f6 f3g1"));
  EXPECT_EQ(game_end(*s).code, 0);
  // The start position now stands for the third time, after plies 0, 4 and 8.
  ASSERT_TRUE(play(*s, "f6g8"));
  Ended e = game_end(*s);
  EXPECT_EQ(e.code, 3);
  EXPECT_EQ(e.text, "1/2-1/2 {Draw by repetition}\n");

  auto fresh = position(START_FEN);
  EXPECT_FALSE(fresh->is_draw());
  ASSERT_TRUE(play(*fresh, "g1f3"));
  EXPECT_FALSE(fresh->is_draw());
}

TEST(GameEnd, FiftyMoves) {
  auto s = position("4k3/8/8/8/8/8/8/R3K3 w - - 99 1");
  ASSERT_TRUE(play(*s, "a1a2"));
  EXPECT_EQ(s->fifty, 100);
  EXPECT_FALSE(s->is_draw());  // the search still plays on at exactly 100
  EXPECT_EQ(game_end(*s).text, "1/2-1/2 {Draw by fifty move rule}\n");
  // This quiet move takes the clock from 100 to 101.
  ASSERT_TRUE(play(*s, "e8d8"));
  EXPECT_TRUE(s->is_draw());
}

TEST(GameEnd, InsufficientMaterial) {
  struct Case {
    const char* fen;
    bool drawn;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/2N1K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1NN1K3 b - - 0 1", false},
      {"4kn2/8/8/8/8/8/8/2B1K3 b - - 0 1", false},
      {"4k3/8/8/8/8/8/P7/4K3 b - - 0 1", false},
      {"4k3/8/8/8/8/8/8/3RK3 b - - 0 1", false},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    ASSERT_TRUE(play(*s, "e8f7"));
    Ended e = game_end(*s);
    EXPECT_EQ(e.code == 3, c.drawn) << c.fen;
    if (c.drawn) EXPECT_EQ(e.text, "1/2-1/2 {Draw by insufficent material}\n");
  }
}
