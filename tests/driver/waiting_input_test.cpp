// Lines that arrive in the same read as the line that starts a search: they
// wait in the command loop's buffer, and the search must see them as waiting
// input just as it sees bytes on the pipe. Every script here is one write.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

class WaitingInput : public ::testing::Test {
 protected:
  void SetUp() override {
    talvern_test::write_test_setup(folder_);
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
  }
  void TearDown() override {
    engine_.send("quit");
    EXPECT_EQ(engine_.wait_exit(), 0);
  }
  TempFolder folder_;
  EngineProcess engine_;
};

// A minute to think: only the waiting line can end the search within the
// wait below.
TEST_F(WaitingInput, ALineBehindTheMoveStopsTheSearchAndRunsAfterIt) {
  ASSERT_TRUE(engine_.write("xboard\nnew\nst 60\ne2e4\n?\n"));
  ASSERT_TRUE(engine_.wait_for("\nmove ", 20000)) << engine_.output();
  ASSERT_TRUE(engine_.wait_for("Error (unknown command): ?\n", 20000));
}

TEST_F(WaitingInput, ExitBehindAnalyzeEndsTheAnalysis) {
  ASSERT_TRUE(engine_.write("xboard\nnew\nanalyze\nexit\n"));
  ASSERT_TRUE(engine_.wait_for("hit rate for tables", 20000)) << engine_.output();
  EXPECT_EQ(engine_.output().find("move "), std::string::npos);
}

TEST_F(WaitingInput, AStatusRequestBehindTheMoveIsAnsweredWhileThinking) {
  ASSERT_TRUE(engine_.write("xboard\nnew\nst 60\ne2e4\n.\n"));
  ASSERT_TRUE(engine_.wait_for("stat01: ", 20000)) << engine_.output();
  ASSERT_TRUE(engine_.wait_for("\n"));
  EXPECT_EQ(engine_.output().find("move "), std::string::npos) << "the status request stopped the search";
  engine_.send("?");
  ASSERT_TRUE(engine_.wait_for("\nmove ", 20000));
  ASSERT_TRUE(engine_.wait_for("Error (unknown command): ?\n", 20000));
  EXPECT_EQ(engine_.output().find("Error (unknown command): ."), std::string::npos);
}

// With a single legal move the engine answers without searching, so no poll
// takes the waiting line: the ponder test itself must see it.
TEST_F(WaitingInput, ALineBehindTheMoveKeepsTheEngineFromPondering) {
  ASSERT_TRUE(engine_.write("xboard\nhard\nforce\nsetboard 7k/8/8/8/8/8/7P/r6K w - - 0 1\nsd 4\ngo\npht 1\n"));
  ASSERT_TRUE(engine_.wait_for("move Kh1-g2\n", 20000)) << engine_.output();
  ASSERT_TRUE(engine_.wait_for("pht 65536\n", 20000));
  EXPECT_EQ(engine_.output().find("pondering"), std::string::npos) << engine_.output();
}

// A burst that stops a running search and starts another: the lines behind
// the new search are waiting input for it too. Each burst is one write, and
// the pipe stays open afterwards, so nothing new can wake the engine.
struct Burst {
  const char* name;
  const char* start;    // starts a search
  const char* running;  // output that shows it runs
  const char* burst;
  std::vector<const char*> answers;  // in order; none: the engine ends
  int within_ms;                     // of the write, for all of them
  const char* idle_probe = nullptr;  // then sent, answered so only when no search runs
  const char* idle_answer = nullptr;
};

TEST(HeldInput, EverySearchSeesTheLinesHeldBehindIt) {
  const char* const UCI_SEARCH = "uci\nposition startpos\ngo infinite\n";
  const char* const XBOARD_PONDER = "xboard\nhard\nst 1\ngo\n";
  const Burst bursts[] = {
      {"uci stop, go, stop, isready", UCI_SEARCH, "info depth 3", "stop\ngo infinite\nstop\nisready\n",
       {"bestmove", "bestmove", "readyok"}, 200},
      {"uci stop, go, quit", UCI_SEARCH, "info depth 3", "stop\ngo infinite\nquit\n", {}, 200},
      // A ponder miss as Polyglot sends it: the ponderhit must start the
      // clock of the new search, whose answer comes well inside it.
      {"uci ponder miss", UCI_SEARCH, "info depth 3",
       "stop\nposition startpos moves e2e4\ngo ponder wtime 10000 btime 10000\nponderhit\n",
       {"bestmove", "bestmove"}, 1000},
      // Nf6 is legal after any first move of White's.
      {"xboard move and quit while pondering", XBOARD_PONDER, "pondering", "g8f6\nquit\n", {}, 200},
      {"xboard exit, analyze, exit", "xboard\nnew\nanalyze\n.\n", "stat01: ", "exit\nanalyze\nexit\n",
       {"hit rate for tables", "hit rate for tables"}, 200, ".\n", "Error (unknown command): .\n"},
  };
  using Clock = std::chrono::steady_clock;
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.name);
    TempFolder folder;
    talvern_test::write_test_setup(folder);
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write(b.start));
    ASSERT_TRUE(engine.wait_for(b.running, 20000)) << engine.output();
    ASSERT_TRUE(engine.write(b.burst));
    const auto deadline = Clock::now() + std::chrono::milliseconds(b.within_ms * talvern_test::SLOWDOWN);
    auto left = [&] {
      return int(std::max<long long>(
          1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    for (const char* answer : b.answers)
      EXPECT_TRUE(engine.wait_for(answer, left())) << answer << "\n" << engine.output();
    if (b.answers.empty()) {
      EXPECT_EQ(engine.wait_exit(left()), 0) << engine.output();
    } else {
      if (b.idle_probe) {
        engine.write(b.idle_probe);
        EXPECT_TRUE(engine.wait_for(b.idle_answer, 20000)) << engine.output();
      }
      EXPECT_TRUE(engine.running());
      engine.send("quit");
      EXPECT_EQ(engine.wait_exit(), 0);
    }
  }
}

}  // namespace
