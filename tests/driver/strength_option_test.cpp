// The strength level as an interface sets it: the UCI and xboard options,
// the console commands, and what a level's game moves look like.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

class Level : public ::testing::Test {
 protected:
  void start() {
    talvern_test::write_test_setup(folder_, "ht 2\ngui_features on\n");
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
  }
  // Output from the lines sent to the end of the line that holds `until`.
  std::string exchange(const std::string& lines, const std::string& until) {
    const size_t from = consumed();
    EXPECT_TRUE(engine_.write(lines));
    EXPECT_TRUE(engine_.wait_for(until)) << engine_.output().substr(from);
    EXPECT_TRUE(engine_.wait_for("\n"));
    return engine_.output().substr(from, consumed() - from);
  }
  size_t consumed() const { return engine_.output().size() - engine_.unread().size(); }
  // The last "nodes N" of a search's output.
  static std::string last_nodes(const std::string& out) {
    const size_t at = out.rfind(" nodes ");
    return at == std::string::npos ? "" : out.substr(at, out.find(' ', at + 7) - at);
  }
  TempFolder folder_;
  EngineProcess engine_;
};

TEST_F(Level, UciOptionsAndEloAloneChangingNothing) {
  start();
  const std::string hello = exchange("uci\n", "uciok");
  EXPECT_NE(hello.find("option name UCI_LimitStrength type check default false\n"), std::string::npos) << hello;
  EXPECT_NE(hello.find("option name UCI_Elo type spin default 2200 min 800 max 2200\n"), std::string::npos);
  const std::string full = exchange("ucinewgame\nposition startpos moves e2e4\ngo depth 6\n", "bestmove");
  const std::string elo_only =
      exchange("setoption name UCI_Elo value 1000\nucinewgame\nposition startpos moves e2e4\ngo depth 6\n", "bestmove");
  EXPECT_EQ(last_nodes(full), last_nodes(elo_only));
  EXPECT_EQ(full.substr(full.rfind("bestmove")), elo_only.substr(elo_only.rfind("bestmove")));
  const std::string limited = exchange(
      "setoption name UCI_LimitStrength value true\nucinewgame\nposition startpos moves e2e4\ngo depth 6\n", "bestmove");
  EXPECT_NE(last_nodes(full), last_nodes(limited));
  const std::string clamped = exchange("setoption name UCI_Elo value 100\nuci\n", "uciok");
  EXPECT_NE(clamped.find("option name UCI_Elo type spin default 800 min 800"), std::string::npos) << clamped;
}

// At the lowest level on a short clock the move still takes a human share
// of the clock, and an obvious recapture is played whatever the game's seed.
TEST_F(Level, ALowLevelTakesItsTimeAndRecaptures) {
  start();
  exchange("uci\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1200\nisready\n",
           "readyok");
  for (int game = 0; game < 6; game++) {
    const auto t0 = std::chrono::steady_clock::now();
    // 4. Bxc6: a knight taken, to be taken back.
    const std::string out = exchange(
        "ucinewgame\nposition startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6\n"
        "go wtime 8000 btime 8000 winc 0 binc 0\n",
        "bestmove");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const std::string best = out.substr(out.rfind("bestmove") + 9, 4);
    EXPECT_TRUE(best == "d7c6" || best == "b7c6") << out;
    EXPECT_GT(ms, 60.0) << out;  // an even share here is about 230 ms
  }
}

TEST_F(Level, XboardOptionsAndCommands) {
  start();
  const std::string features = exchange("xboard\nprotover 2\n", "feature done=1");
  EXPECT_NE(features.find("feature option=\"UCI_LimitStrength -check 0\""), std::string::npos) << features;
  EXPECT_NE(features.find("feature option=\"UCI_Elo -spin 2200 800 2200\""), std::string::npos);
  const std::string out =
      exchange("option UCI_Elo=1500\nelo 100\nelo x\nlimit_strength maybe\nlimit_strength on\nprotover 2\n",
               "feature done=1");
  EXPECT_NE(out.find("Error (expected a rating from 800 to 2200): elo x"), std::string::npos) << out;
  EXPECT_NE(out.find("Error (expected on or off): limit_strength maybe"), std::string::npos);
  EXPECT_NE(out.find("feature option=\"UCI_LimitStrength -check 1\""), std::string::npos);
  EXPECT_NE(out.find("feature option=\"UCI_Elo -spin 800 800 2200\""), std::string::npos);  // clamped
}

}  // namespace
