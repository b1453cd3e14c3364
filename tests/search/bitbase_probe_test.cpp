// When the searches ask the bitbases, and what they do with the answer,
// against the stand-in library of tests/eval/fake_egbb.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "driver/command_loop.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "eval/bitbase.h"
#include "eval/fake_egbb/fake_egbb.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/search_stats.h"
#include "search_fixture.h"

namespace {

class BitbaseProbe : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log_on = false;
    init_engine();
    use_personality(built_in_personality());
    ASSERT_TRUE(load_egbb(FAKE_EGBB_DIR, 0, 1));
    ASSERT_TRUE(fake.attach(FAKE_EGBB_DIR));
  }
  void SetUp() override {
    tt_clear();
    search_settings.egbb_loaded = true;
  }
  void TearDown() override { search_settings.egbb_loaded = false; }

  Searcher& position(const char* fen, const char* moves = "") {
    EXPECT_TRUE(set_game_position(fen)) << fen;
    game_state.game_result = 0;
    std::string list = moves;
    for (char* word = std::strtok(list.data(), " "); word; word = std::strtok(nullptr, " "))
      EXPECT_TRUE(play_typed_move(word)) << word;
    copy_game_to_search();
    return *search_searcher;
  }
  // Whether the node at `ply` of an iteration `depth` plies deep probes.
  bool probes(Searcher& s, int depth, int ply) {
    TestRun run(s);
    run.iteration_depth = depth;
    s.ply = ply;
    int before = fake.probes(), score = 0;
    s.bitbase_hit(score);
    s.ply = 0;
    return fake.probes() > before;
  }
  static FakeEgbb fake;
};
FakeEgbb BitbaseProbe::fake;

constexpr const char* KQK = "4k3/8/8/8/8/8/8/3QK3 w - -";
constexpr const char* KQKR = "4k3/8/8/8/8/8/3r4/3QK3 w - -";
constexpr const char* KPK = "4k3/8/8/8/8/8/3P4/4K3 w - -";
constexpr const char* FIVE = "4k3/8/8/8/8/8/3r4/2RQK3 w - -";
constexpr const char* SIX = "4k3/8/8/8/8/8/2nr4/2RQK3 w - -";

TEST_F(BitbaseProbe, ByPlyAndLastMove) {
  struct Case {
    const char* fen;
    const char* move;  // the move that led to the node
    int depth, ply;
    bool probe;
  } cases[] = {
      {KQK, "e1e2", 10, 5, true},     // half the iteration deep: any last move
      {KQK, "e1e2", 10, 4, false},    // nearer the root a quiet move is not enough
      {KQKR, "d1d2", 10, 1, true},    // a capture is
      {KPK, "d2d3", 10, 1, true},     // and so is a pawn move
      {KQK, "", 10, 4, false},        // no move at all counts as quiet
      {FIVE, "e1f1", 9, 6, true},     // five men up to two thirds of the depth
      {FIVE, "e1f1", 9, 7, false},
      {FIVE, "d1d2", 9, 7, true},     // the capture left four: no such limit
      {SIX, "e1f1", 2, 5, false},     // six men: never
  };
  for (const Case& c : cases) {
    Searcher& s = position(c.fen, c.move);
    EXPECT_EQ(probes(s, c.depth, c.ply), c.probe) << c.fen << " " << c.move << " ply " << c.ply;
  }
  search_settings.egbb_loaded = false;
  EXPECT_FALSE(probes(position(KQK, "e1e2"), 10, 5)) << "no library, no probe";
}

TEST_F(BitbaseProbe, ScoreCountsFromTheRoot) {
  struct Case {
    int answer, ply, score;
    bool hit;
  } cases[] = {{9000, 6, 8300, true}, {-9000, 6, -8300, true}, {0, 6, 0, true},
               {7200, 0, 7100, true}, {EGBB_NO_ANSWER, 6, 0, false}};
  for (const Case& c : cases) {
    Searcher& s = position(KQK);
    TestRun run(s);
    s.ply = c.ply;
    fake.answer(c.answer);
    int score = 0;
    EXPECT_EQ(s.bitbase_hit(score), c.hit) << c.answer;
    if (c.hit) {
      EXPECT_EQ(score, c.score) << c.answer;
    }
    s.ply = 0;
  }
}

TEST_F(BitbaseProbe, MainAndQuiescenceSearchEndOnAnAnswerAndStoreIt) {
  for (int depth : {3, 0}) {
    for (int answer : {5000, -5000}) {
      tt_clear();
      fake.answer(answer);
      Searcher& s = position(KQK);
      int before = fake.probes();
      int expected = answer > 0 ? answer - 200 : answer + 200;
      EXPECT_EQ(node_score(s, depth, -100, 100), expected) << depth;
      EXPECT_EQ(fake.probes(), before + 1) << "the node ends at its probe";
      // Stored without a move, as a bound from the window (-100, 100).
      const TTProbe p = tt_probe(s.player, 0, 1, s.hash_key, -100, 100);
      EXPECT_EQ(p.result, answer > 0 ? BOUND_LOWER : BOUND_UPPER) << depth;
      EXPECT_EQ(p.score, expected);
      EXPECT_EQ(p.move, 0u);
      EXPECT_EQ(p.draft, depth == 0 ? 0 : draft_of(depth * DEPTH_UNIT));
    }
  }
  fake.answer(0);
}

}  // namespace
