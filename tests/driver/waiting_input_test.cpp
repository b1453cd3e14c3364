// Lines that arrive in the same read as the line that starts a search: they
// wait in the command loop's buffer, and the search must see them as waiting
// input just as it sees bytes on the pipe. Every script here is one write.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
