// The strength levels' rules: the level map, the noise, and the choice of
// the move among the candidates.
#include <gtest/gtest.h>

#include "search/strength_level.h"
#include "search_fixture.h"

namespace {

TEST(StrengthLevel, LowerLevelsSearchLessAndErrMore) {
  LevelSettings prev = level_settings(LEVEL_ELO_MIN - 500);  // clamped to the lowest
  EXPECT_EQ(prev.nodes_per_second, level_settings(LEVEL_ELO_MIN).nodes_per_second);
  for (int elo = LEVEL_ELO_MIN + 50; elo <= LEVEL_ELO_MAX; elo += 50) {
    const LevelSettings s = level_settings(elo);
    EXPECT_GT(s.nodes_per_second, prev.nodes_per_second) << elo;
    EXPECT_LE(s.noise, prev.noise) << elo;
    EXPECT_LE(s.temperature, prev.temperature) << elo;
    EXPECT_LE(s.max_loss, prev.max_loss) << elo;
    EXPECT_GE(s.lines, 1) << elo;
    prev = s;
  }
  EXPECT_FALSE(level_weakens({true, LEVEL_ELO_MAX, 1}));
  EXPECT_FALSE(level_weakens({false, 1200, 1}));
  EXPECT_TRUE(level_weakens({true, 1200, 1}));
}

TEST(StrengthLevel, NoiseIsFixedPerGameBoundedAndDiffersBetweenGames) {
  int differ = 0, nonzero = 0;
  for (uint64_t key = 1; key < 2000; key++) {
    const uint64_t k = key * 0x9E3779B97F4A7C15ULL;
    const int a = level_noise(k, 7, 60);
    EXPECT_EQ(a, level_noise(k, 7, 60));
    EXPECT_LE(std::abs(a), 60);
    differ += a != level_noise(k, 8, 60);
    nonzero += a != 0;
    EXPECT_EQ(level_noise(k, 7, 0), 0);
  }
  EXPECT_GT(differ, 1800);
  EXPECT_GT(nonzero, 1800);
}

// How often each candidate is chosen over evenly spread draws.
std::vector<int> picks(const std::vector<LevelCandidate>& c, const std::vector<bool>& obvious_in, double sharpness,
                       int elo = 1200) {
  bool obvious[32] = {};
  for (size_t i = 0; i < obvious_in.size(); i++) obvious[i] = obvious_in[i];
  std::vector<int> n(c.size());
  for (int k = 0; k < 1000; k++)
    n[level_pick(c.data(), int(c.size()), obvious, level_settings(elo), sharpness, (k + 0.5) / 1000)]++;
  return n;
}

TEST(StrengthLevel, ChoiceKeepsMatesRecapturesAndBoundsTheLoss) {
  const std::vector<LevelCandidate> quiet = {{1, 0, 40}, {2, 0, 30}, {3, 0, 10}, {4, 0, -500}};
  const std::vector<int> n = picks(quiet, {}, 0.0);
  EXPECT_GT(n[0], n[1]);
  EXPECT_GT(n[1], n[2]);
  EXPECT_GT(n[1], 0);
  EXPECT_EQ(n[3], 0);  // a rook thrown away is never a level's choice
  // A seen mate is always played.
  EXPECT_EQ(picks({{1, 0, MATE_SCORE - 100}, {2, 0, 900}, {3, 0, 880}}, {}, 1.5)[0], 1000);
  // An obvious recapture as the best move is always played; one further down
  // shares the choice only with the best move.
  EXPECT_EQ(picks(quiet, {true}, 1.5)[0], 1000);
  const std::vector<int> r = picks(quiet, {false, false, true}, 1.5);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[0] + r[2], 1000);
  // Sharp positions: more of the worse moves.
  const std::vector<int> sharp = picks(quiet, {}, 1.5);
  EXPECT_LT(sharp[0], n[0]);
  // Higher levels: fewer.
  EXPECT_GT(picks(quiet, {}, 0.5, 2100)[0], picks(quiet, {}, 0.5, 1200)[0]);
}

// A whole search at a low level: within its node budget, then its move.
TEST(StrengthLevel, ALevelSearchKeepsItsNodeBudgetAndPlaysTheMate) {
  auto s = position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");  // Ra8 mates
  for (uint64_t seed = 1; seed <= 6; seed++) {
    SearchRequest request;
    request.level = {true, LEVEL_ELO_MIN, seed};
    request.limits.engine_time = 2000;
    request.limits.opponent_time = 2000;
    request.limits.moves_per_control = 0;
    TestRun run(*s, request);
    const Move m = find_best_move(*s, run);
    s->do_move(m);
    MoveList replies;
    EXPECT_EQ(s->gen_legal_moves(replies), 0) << seed << " " << move_text(m);
    s->undo_move();
    EXPECT_GT(run.level.node_budget, 0u);
    // The budget is checked at polls, after the first iteration.
    EXPECT_LT(run.stats.nodes.load(), run.level.node_budget + 20000) << seed;
    s->run = nullptr;
  }
}

}  // namespace
