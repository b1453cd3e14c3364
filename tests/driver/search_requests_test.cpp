// What a GUI asks of a search and gets back: a fixed move time that the
// clock lines around every move leave in force, a forced move that analysis
// still searches, a restricted root list that the next search knows nothing
// of, depths reported only once searched, and a move in doubt that stays
// within a few budgets.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class SearchRequests : public ::testing::Test {
 protected:
  void start(const std::string& first_line) {
    talvern_test::write_test_setup(folder_, "ht 4\ngui_features on\n");
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
    ASSERT_TRUE(engine_.send(first_line));
    if (first_line == "uci") ASSERT_TRUE(engine_.wait_for("uciok\n"));
  }
  // Sends lines and returns the output until `until` (included).
  std::string until(const std::string& lines, const std::string& answer, int timeout_ms = 30000) {
    const size_t from = engine_.output().size();
    EXPECT_TRUE(engine_.write(lines));
    EXPECT_TRUE(engine_.wait_for(answer, timeout_ms)) << engine_.output().substr(from);
    return engine_.output().substr(from);
  }
  // A UCI search to the end of its bestmove line.
  std::string search(const std::string& lines) {
    const size_t from = engine_.output().size();
    EXPECT_TRUE(engine_.write(lines));
    EXPECT_TRUE(engine_.wait_for("bestmove "));
    EXPECT_TRUE(engine_.wait_for("\n"));
    return engine_.output().substr(from);
  }
  TempFolder folder_;
  EngineProcess engine_;
};

// XBoard sends time and otim before every go, also under st; a later sd
// limits the depth beside the fixed time instead of replacing it.
TEST_F(SearchRequests, FixedMoveTimeSurvivesTheClockLines) {
  struct Case {
    const char* limits;
  } cases[] = {
      {"st 1\ntime 500\notim 500\n"},
      {"st 1\nsd 99999999\ntime 500\notim 500\n"},
  };
  for (const Case& c : cases) {
    EngineProcess engine;
    TempFolder folder;
    talvern_test::write_test_setup(folder, "ht 4\ngui_features on\n");
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    engine.exchange(std::string("xboard\nprotover 2\nnew\npost\neasy\n") + c.limits);
    const long long start = now_ms();
    ASSERT_TRUE(engine.send("go"));
    ASSERT_TRUE(engine.wait_for("\nmove ", 20000)) << c.limits;
    const long long took = now_ms() - start;
    EXPECT_GE(took, 900) << c.limits;
    EXPECT_LE(took, 5000) << c.limits;
  }
}

// One root move, by the position or by the request: searched whenever the
// request is not a game move on the clock, and reported with its score.
TEST_F(SearchRequests, ASingleRootMoveIsSearchedAndReported) {
  struct Case {
    const char* protocol;
    const char* lines;  // sent after the first line of the protocol
    const char* stop;   // sent once the first line is out, or none
    const char* line;   // regex of a line the search must print
  } cases[] = {
      {"uci", "position startpos\ngo depth 6 searchmoves e2e4\n", nullptr,
       "info depth 6 .*score cp -?[0-9]+ .* pv e2e4"},
      {"uci", "position startpos\ngo infinite searchmoves e2e4\n", "stop\n", "info depth [1-9].*score .* pv e2e4"},
      {"uci", "position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1\ngo depth 4\n", nullptr,
       "info depth 4 .*score .* pv h1g2"},
      {"uci", "position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1\ngo mate 2\n", "stop\n", "info depth [1-9].* pv h1g2"},
      {"xboard", "new\nforce\nsetboard 7k/8/8/8/8/8/6q1/7K w - - 0 1\npost\nanalyze\n", "exit\n",
       "\n[1-9][0-9]* -?[0-9]+ [0-9]+ [0-9]+  Kh1xg2"},
      {"xboard", "new\nforce\npost\nanalyze\nexclude all\ninclude d2d4\n", "exit\n",
       "\n[1-9][0-9]* -?[0-9]+ [0-9]+ [0-9]+  d2-d4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EngineProcess engine;
    TempFolder folder;
    talvern_test::write_test_setup(folder, "ht 4\ngui_features on\n");
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.send(c.protocol));
    ASSERT_TRUE(engine.write(c.lines));
    const std::regex wanted(c.line);
    // Wait until the wanted line is out (polling the output as it grows):
    // up to five seconds, however many lines come before it.
    bool found = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!found && std::chrono::steady_clock::now() < give_up) {
      engine.wait_for("\n", 100);
      found = std::regex_search(engine.output(), wanted);
    }
    EXPECT_TRUE(found) << engine.output();
    if (c.stop) ASSERT_TRUE(engine.write(c.stop));
    if (std::string(c.protocol) == "uci") {
      EXPECT_TRUE(engine.wait_for("bestmove "));
    }
  }
}

// The best of a restricted root list is no answer for the position: the next
// unrestricted search of it finds its own move, after a search of its own.
TEST_F(SearchRequests, ARestrictedSearchLeavesNothingForTheNextOne) {
  start("uci");
  search("position startpos\ngo depth 6 searchmoves a2a3 h2h4\n");
  const std::string out = search("position startpos\ngo depth 6\n");
  const std::smatch m = [&] {
    std::smatch found;
    std::regex_search(out, found, std::regex("info depth 6 .* nodes ([0-9]+) .* pv ([a-h][1-8][a-h][1-8])"));
    return found;
  }();
  ASSERT_EQ(m.size(), 3u) << out;
  EXPECT_GT(std::stoll(m[1].str()), 1000) << out;
  EXPECT_NE(m[2].str(), "a2a3") << out;
  EXPECT_NE(m[2].str(), "h2h4") << out;

  // The same with xboard's exclusions while analysing, then a game move.
  EngineProcess engine;
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 4\ngui_features on\n");
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
  engine.exchange("xboard\nprotover 2\nnew\nforce\npost\nanalyze\nexclude all\ninclude h2h4\n");
  ASSERT_TRUE(engine.wait_for("\n6 ", 20000)) << engine.output();
  ASSERT_TRUE(engine.write("exit\nsd 6\ngo\n"));
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000));
  ASSERT_TRUE(engine.wait_for("\n"));
  EXPECT_EQ(engine.output().find("\nmove h2-h4"), std::string::npos) << engine.output();
}

// A search of a position searched before: the depths the table answers
// whole are not reported one by one as news; their deepest comes as one
// line once the search is past them (or ends there), then the searched ones.
TEST_F(SearchRequests, DepthsTheTableAnswersAreReportedOnce) {
  start("uci");
  search("position startpos\ngo depth 8\n");
  std::string out = search("go depth 8\n");
  for (int depth = 2; depth < 8; ++depth)
    EXPECT_EQ(out.find("info depth " + std::to_string(depth) + " "), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("info depth 8 .*score cp -?[0-9]+ .* pv "))) << out;
  out = search("go depth 10\n");
  for (int depth = 2; depth < 8; ++depth)
    EXPECT_EQ(out.find("info depth " + std::to_string(depth) + " "), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("info depth 8 [^]*info depth 9 [^]*info depth 10 "))) << out;
}

// Out of a set-up the score has no earlier search to fall from, and a score
// in doubt buys at most four budgets: with 20 s on the clock (budget about
// 1 s after a set-up, hard limit 9.5 s) this move, eval well below the
// material count, once took the whole hard limit.
TEST_F(SearchRequests, AMoveInDoubtStaysWithinFourBudgets) {
  start("uci");
  until("position fen rnbqkb1r/pppp1ppp/5n2/4p3/4P3/8/PPPPKPPP/RNBQ1BNR w kq - 2 3\nisready\n", "readyok\n");
  const long long start = now_ms();
  search("go wtime 20000 btime 20000\n");
  EXPECT_LT(now_ms() - start, 6000);
}

}  // namespace
