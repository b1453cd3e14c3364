// When the engine thinks, and what it does with its move.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

const std::regex MOVE_LINE("move [KQRBN]?[a-h][1-8][-x][a-h][1-8](=[QRBN])?\n");

class EngineTurn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shallow fixed-depth searches keep every test quick on any machine.
    talvern_test::write_test_setup(folder_, "sd 2\n");
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
  }
  std::string exchange(const std::string& lines) { return engine_.exchange(lines); }
  static int count_moves(const std::string& out) {
    int n = out.rfind("move ", 0) == 0 ? 1 : 0;
    for (size_t at = 0; (at = out.find("\nmove ", at)) != std::string::npos; ++at) ++n;
    return n;
  }
  TempFolder folder_;
  EngineProcess engine_;
};

TEST_F(EngineTurn, EngineAnswersAsBlackAfterNewAndAUserMove) {
  exchange("");
  std::string out = exchange("new\ne2e4\n");
  EXPECT_EQ(count_moves(out), 1) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, MOVE_LINE)) << out;
  // Its move is on the game board: it is White's turn again.
  out = exchange("force\nhistory\n");
  EXPECT_NE(out.find("\n1. "), std::string::npos) << out;
  EXPECT_EQ(out.find("\n2. "), std::string::npos) << out;
}

TEST_F(EngineTurn, ForceModeAndAFinishedGameKeepTheEngineQuiet) {
  exchange("");
  EXPECT_EQ(count_moves(exchange("force\ne2e4\ne7e5\n")), 0);
  EXPECT_EQ(count_moves(exchange("result 1-0 {White resigns}\ngo\n")), 0);
  // A neutral result lets the engine, now playing the side to move, think.
  EXPECT_EQ(count_moves(exchange("result *\n")), 1);
  EXPECT_EQ(count_moves(exchange("force\nsetboard 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1\nb1b8\ngo\n")), 0);
  EXPECT_EQ(count_moves(exchange("new\ngo\n")), 1);
}

TEST_F(EngineTurn, InputDuringThinkingStopsItAndRunsAfterTheMove) {
  exchange("st 60\nforce\n");
  engine_.write("go\n");
  // The first thinking line shows the search is under way.
  ASSERT_TRUE(engine_.wait_for("\n2 "));
  // Two lines in one write, then a status request: the search stops, the
  // move comes first, and the lines run afterwards, each logged as it runs.
  engine_.write("eht 1\npht 1\n");
  ASSERT_TRUE(engine_.wait_for("pht 65536\n"));
  std::string out = engine_.output();
  size_t move = out.find("\nmove ");
  ASSERT_NE(move, std::string::npos);
  EXPECT_LT(move, out.find("eht 65536\n"));
  engine_.send("quit");
  EXPECT_EQ(engine_.wait_exit(), 0);
  std::string log = folder_.read("log.txt");
  EXPECT_NE(log.find(">eht 1\neht 65536\n>pht 1\npht 65536\n"), std::string::npos) << log;
}

// A line that ends or leaves the game stops the engine's thinking without a
// move: printed late, that move would count in the interface's next game. A
// move-now request still gets one.
TEST_F(EngineTurn, InputThatEndsTheGameWhileThinkingWithholdsTheMove) {
  struct Case {
    const char* line;
    int moves;
  } cases[] = {
      {"result 1-0 {Black resigns}", 0},
      {"force", 0},
      {"new", 0},
      {"?", 1},
      {"?\nforce", 1},  // the first stopping line decides
  };
  for (const Case& c : cases) {
    exchange("sd 60\nst 60\nforce\nnew\n");
    engine_.write("go\n");
    ASSERT_TRUE(engine_.wait_for("\n2 ")) << c.line;
    std::string out = exchange(std::string(c.line) + "\n");
    EXPECT_EQ(count_moves(out), c.moves) << c.line << "\n" << out;
  }
}

TEST_F(EngineTurn, ResignsForEitherColourBelowTheThresholdAndThenDoesNotPonder) {
  exchange("hard\n");
  struct Case {
    const char* fen;
    int threshold;
    bool resigns;
  } cases[] = {
      // A rook down, for Black and for White.
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 200, true},
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", 200, true},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 1500, false},
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", 1500, false},
      // A rook up never resigns.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 200, false},
  };
  for (const Case& c : cases) {
    // The marker goes only after the answer: waiting input would stop the
    // search at once and keep the engine from pondering.
    engine_.write("force\nsetboard " + std::string(c.fen) + "\nresign " + std::to_string(c.threshold) +
                  "\ngo\n");
    ASSERT_TRUE(engine_.wait_for(c.resigns ? "\nresign\n" : "\npondering")) << c.fen;
    std::string out = exchange("");
    EXPECT_EQ(count_moves(out), 1) << c.fen << "\n" << out;
    EXPECT_EQ(out.find("\nresign\n") != std::string::npos, c.resigns) << c.fen << "\n" << out;
    EXPECT_EQ(out.find("pondering") == std::string::npos, c.resigns) << c.fen << "\n" << out;
  }
}

TEST_F(EngineTurn, PlayingBothSidesEndsTheGameWithAResultLine) {
  exchange("sd 1\nnew\n");
  std::string game;
  for (int ply = 0; ply < 1200; ++ply) {
    std::string out = exchange("go\n");
    game += out;
    ASSERT_EQ(count_moves(out), 1) << "ply " << ply << "\n" << out;
    if (std::regex_search(out, std::regex("\n(1-0|0-1|1/2-1/2) \\{[^}]*\\}\n"))) break;
  }
  EXPECT_TRUE(std::regex_search(game, std::regex("\n(1-0|0-1|1/2-1/2) \\{[^}]*\\}\n")));
}

}  // namespace
