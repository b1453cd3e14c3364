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
  // The same for scripts with a batch: quit waiting, or the end of input,
  // would stop it, so quit goes only once the output ends in last.
  std::string run_batch(const std::string& script, const std::string& last) {
    talvern_test::EngineProcess engine;
    if (!engine.start(TALVERN_BINARY, folder_.path())) return "<could not start>";
    engine.write("force\n" + script);
    EXPECT_TRUE(engine.wait_for(last));
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    std::string out = engine.output();
    const std::string no_library = "EgbbProbe not Loaded!\n";  // as run_script drops it
    if (size_t at = out.find(no_library); at != std::string::npos) out.erase(at, no_library.size());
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
  std::string out = run_batch("setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nrunefoo\nruneval positions.epd\nd\n"
                              "runeval missing.epd\n",
                              "epd file not found!\n");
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

// A batch over a long generated file stops at the next position once quit
// waits or the input has ended; quit then ends the engine as usual.
TEST_F(TestCommands, BatchesStopForQuitOrTheEndOfInput) {
  struct Case {
    const char* command;
    int positions;
    const char* progress;  // printed once the first position is done
    bool close_input;      // else quit is sent
  } cases[] = {
      {"runeval", 100000, "*1* ", false},
      {"runeval", 100000, "*1* ", true},
      {"runsearch", 5000, "********** 1 ", false},
      {"runsearch", 5000, "********** 1 ", true},
  };
  std::string epd;
  for (int i = 0; i < 100000; ++i)
    epd += i % 2 ? "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - id x;\n"
                 : "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;\n";
  for (const Case& c : cases) {
    const std::string name = std::string(c.command) + (c.close_input ? ", end of input" : ", quit");
    const size_t lines = size_t(c.positions);
    size_t cut = 0;
    for (size_t n = 0; n < lines; ++n) cut = epd.find('\n', cut) + 1;
    folder_.write("many.epd", epd.substr(0, cut));
    talvern_test::EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
    ASSERT_TRUE(engine.send(std::string("log off\nsd 2\n") + c.command + " many.epd"));
    ASSERT_TRUE(engine.wait_for(c.progress)) << name;
    if (c.close_input)
      engine.close_input();
    else
      engine.send("quit");
    ASSERT_TRUE(engine.wait_for(std::string(c.command) + " stopped after ", 60000)) << name;
    int done = 0;
    ASSERT_EQ(std::sscanf(engine.unread().c_str(), "%d positions\n", &done), 1) << name;
    EXPECT_GE(done, 1) << name;
    EXPECT_LT(done, c.positions) << name;
    EXPECT_EQ(engine.wait_exit(60000), 0) << name;
    const std::string& out = engine.output();
    EXPECT_EQ(out.size() >= 8 && out.compare(out.size() - 8, 8, "Bye Bye\n") == 0, !c.close_input) << name;
  }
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
