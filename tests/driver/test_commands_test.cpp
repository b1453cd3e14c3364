// The batch and scoring commands, run through the real binary.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::run_script;
using talvern_test::TempFolder;

class TestCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("talvern.ini", "personality test\n");
    folder_.write("personality/test.per", "check_ext 8\nking_safety_scale 100\nmobility_scale 100\n");
  }
  std::string run(const std::string& script) {
    std::string out = run_script(folder_.path(), "force\n" + script + "quit\n");
    EXPECT_EQ(out.substr(out.size() - 8), "Bye Bye\n");
    return out.substr(1, out.size() - 9);
  }
  TempFolder folder_;
};

TEST_F(TestCommands, RunevalChecksEachPositionAndLeavesTheStartPosition) {
  // A blank line, a line with too few fields, a kingless position, and a last
  // line without its newline.
  folder_.write("positions.epd",
                "4k3/p4prp/1p6/2b5/8/2Q3P1/P2R1PKP/4q3 w - - bm Rd8+; id \"one\";\n"
                "\n"
                "8/8/8 w\n"
                "8/8/8/8/8/8/8/8 w - -\n"
                "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  std::string out = run("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nrunefoo\nruneval positions.epd\nd\n"
                        "runeval missing.epd\n");
  std::regex expected(
      "Error \\(unknown command\\): runefoo\n"
      "\\*{42}\n\\*1\\* -?[0-9]+\n\\*4\\* bad position: 8/8/8/8/8/8/8/8 w - - \n\\*5\\* -?[0-9]+\n"
      "\n\trnbqkbnr\n\tpppppppp\n(\t________\n){4}\tPPPPPPPP\n\tRNBQKBNR\n"
      "epd file not found!\n");
  EXPECT_TRUE(std::regex_match(out, expected)) << out;
}

TEST_F(TestCommands, RunsearchSearchesEachPosition) {
  folder_.write("positions.epd",
                "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;\n"
                "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\n");
  // Input stays open: the search would take its end as a reason to stop.
  talvern_test::EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  // Nothing more is sent until the batch is done: waiting input would stop
  // its searches.
  engine.send("force\nsd 2\nrunsearch positions.epd");
  ASSERT_TRUE(engine.wait_for("Ra1-a8"));
  ASSERT_TRUE(engine.wait_for("********** 1 ************\n"));
  ASSERT_TRUE(engine.wait_for("********** 2 ************\n"));
  // The start position is left behind.
  engine.send("d");
  ASSERT_TRUE(engine.wait_for("\n\trnbqkbnr\n\tpppppppp\n"));
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST_F(TestCommands, PerftCountsFromTheGamePosition) {
  EXPECT_EQ(run("perft 3\ne2e4\nperft 1\n"), std::string(20, '.') + "\nnodes 8902\n\nnodes 20\n");
}

TEST_F(TestCommands, ScoreIsTheSideToMovesView) {
  std::string white = run("setboard 4k3/8/8/8/8/8/8/Q3K3 w - - 0 1\nscore\n");
  std::string black = run("setboard 4k3/8/8/8/8/8/8/Q3K3 b - - 0 1\nscore\n");
  std::smatch w, b;
  ASSERT_TRUE(std::regex_match(white, w, std::regex("score = (-?[0-9]+)\n"))) << white;
  ASSERT_TRUE(std::regex_match(black, b, std::regex("score = (-?[0-9]+)\n"))) << black;
  EXPECT_GT(std::stoi(w[1]), 500);
  EXPECT_LT(std::stoi(b[1]), -500);
}

}  // namespace
