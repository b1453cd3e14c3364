// The search as the interface sees it: thinking lines, scores, stop rules,
// input during a search, pondering, analysis and resignation, through the
// real engine binary.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

struct Thinking {
  int depth, score, centis;
  long long nodes;
  std::string pv;
};

// The thinking lines of an output, in order.
std::vector<Thinking> thinking_lines(const std::string& out) {
  std::vector<Thinking> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    Thinking t{};
    int used = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %lld %n", &t.depth, &t.score, &t.centis, &t.nodes,
                    &used) == 4) {
      t.pv = line.substr(used);
      lines.push_back(t);
    }
  }
  return lines;
}

std::string move_played(const std::string& out) {
  size_t at = out.find("move ");
  if (at == std::string::npos) return "";
  return out.substr(at + 5, out.find('\n', at) - at - 5);
}

class SearchProtocol : public ::testing::Test {
 protected:
  void SetUp() override {
    talvern_test::write_default_setup(folder_, "ht 16\n");
  }
  // Sets up a position, lets the engine move in it and returns all it
  // printed. Nothing more is sent until the move is out: any input would stop
  // the search.
  std::string think(const std::string& fen, const std::string& limits) {
    return play("xboard\nnew\nforce\nsetboard " + fen + "\n" + limits + "\ngo");
  }
  std::string play(const std::string& script) {
    EngineProcess engine;
    if (!engine.start(TALVERN_BINARY, folder_.path())) return "<could not start>";
    engine.send(script);
    bool moved = engine.wait_for("\nmove ", 60000) && engine.wait_for("\n", 60000);
    engine.send("quit");
    engine.wait_exit();
    return moved ? engine.output() : "<no move>\n" + engine.output();
  }
  TempFolder folder_;
};

TEST_F(SearchProtocol, MatesAreFoundWithExactMateScores) {
  struct Case {
    const char* fen;
    int score;
    const char* move;  // first move of the mate, "" when several work
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 9800, "Ra1-a8"},             // mate in one
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", 9800, "Ra8-a1"},             // the same for Black
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - -", 9600, "Rd2-d8"},      // mate in two
      {"rr4k1/5ppp/8/8/8/3R4/3R1PPP/3R2K1 w - -", 9400, ""},         // mate in three
  };
  for (const Case& c : cases) {
    std::string out = think(c.fen, "sd 6");
    std::vector<Thinking> lines = thinking_lines(out);
    ASSERT_FALSE(lines.empty()) << c.fen << "\n" << out;
    EXPECT_EQ(lines.back().score, c.score) << c.fen << "\n" << out;
    if (*c.move) EXPECT_EQ(move_played(out), c.move) << c.fen;
  }
}

TEST_F(SearchProtocol, SingleLegalMoveIsPlayedWithoutThinking) {
  std::string out = think("k7/8/8/8/8/8/6q1/7K w - -", "st 30");
  EXPECT_EQ(move_played(out), "Kh1xg2");
  EXPECT_TRUE(thinking_lines(out).empty()) << out;
  EXPECT_EQ(out.find("nodes = "), std::string::npos) << out;
}

TEST_F(SearchProtocol, DepthLimitAndFirstThinkingLine) {
  std::string out = play("xboard\nnew\nsd 4\ngo");
  std::vector<Thinking> lines = thinking_lines(out);
  ASSERT_FALSE(lines.empty()) << out;
  EXPECT_EQ(lines.front().depth, 2);  // the first iteration searches two plies
  int deepest = 0;
  for (const Thinking& t : lines) deepest = std::max(deepest, t.depth);
  EXPECT_EQ(deepest, 4);
  EXPECT_FALSE(move_played(out).empty());
  // The three statistics lines close the search, after the last thinking line.
  size_t stats = out.find("nodes = ");
  ASSERT_NE(stats, std::string::npos);
  EXPECT_NE(out.find("\nlazy_eval = ", stats), std::string::npos);
  EXPECT_NE(out.find("\nhit rate for tables: mht = ", stats), std::string::npos);
  EXPECT_LT(out.find("nodes = "), out.find("move "));
}

TEST_F(SearchProtocol, FixedMoveTimeIsKept) {
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  auto start = std::chrono::steady_clock::now();
  engine.send("xboard\nnew\nst 1\ngo");
  ASSERT_TRUE(engine.wait_for("\nmove ", 30000));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 10000);  // a one-second budget, with a wide margin for slow machines
  engine.send("quit");
  engine.wait_exit();
}

TEST_F(SearchProtocol, StatusRequestKeepsSearchingAndOtherInputStopsIt) {
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  engine.send("xboard\nnew\nst 60\ngo");
  ASSERT_TRUE(engine.wait_for("\n2 ", 30000));  // thinking has begun
  engine.send(".");
  ASSERT_TRUE(engine.wait_for("stat01: ", 30000));
  ASSERT_TRUE(engine.wait_for("\n", 30000));
  EXPECT_EQ(engine.output().find("move "), std::string::npos) << "a status request stopped the search";
  engine.send("?");
  ASSERT_TRUE(engine.wait_for("\nmove ", 30000));
  ASSERT_TRUE(engine.wait_for("Error (unknown command): ?\n", 30000));
  engine.send("quit");
  engine.wait_exit();
  const std::string& out = engine.output();
  size_t first = out.find("stat01: ");
  EXPECT_EQ(out.find("stat01: ", first + 1), std::string::npos);
  // stat01: centiseconds nodes iteration moves-left moves-total move
  int cs = -1, iteration = -1, left = -1, total = -1;
  long long nodes = -1;
  char move[16] = "";
  ASSERT_EQ(std::sscanf(out.c_str() + first, "stat01: %d %lld %d %d %d %15s", &cs, &nodes,
                        &iteration, &left, &total, move), 6);
  EXPECT_EQ(total, 20);
  EXPECT_GE(left, 0);
  EXPECT_LT(left, 20);
  EXPECT_GE(iteration, 2);
}

TEST_F(SearchProtocol, PonderingIsStoppedByTheOpponentsMove) {
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  engine.send("xboard\nnew\nhard\nst 1\ngo");
  ASSERT_TRUE(engine.wait_for("\nmove ", 30000));
  ASSERT_TRUE(engine.wait_for("pondering", 30000));
  engine.send("a7a6");  // legal after any first move of White
  ASSERT_TRUE(engine.wait_for("\nmove ", 30000)) << engine.output();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST_F(SearchProtocol, AnalysisRunsUntilExit) {
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  engine.send("xboard\nnew\nanalyze");
  ASSERT_TRUE(engine.wait_for("\n3 ", 30000));
  engine.send("exit");
  ASSERT_TRUE(engine.wait_for("hit rate for tables", 30000));
  engine.send("quit");
  ASSERT_TRUE(engine.wait_for("Bye Bye\n", 30000));
  EXPECT_EQ(engine.output().find("move "), std::string::npos);
}

TEST_F(SearchProtocol, ResignsBelowTheThreshold) {
  struct Case {
    const char* resign;
    bool resigns;
  } cases[] = {{"resign 600", true}, {"resign 5000", false}};
  for (const Case& c : cases) {
    // White to move, two queens down, no mate in sight.
    std::string out = think("kqq5/8/8/8/8/8/6PP/6RK w - -", std::string(c.resign) + "\nsd 3");
    ASSERT_FALSE(move_played(out).empty()) << out;
    EXPECT_EQ(out.find("\nresign\n") != std::string::npos, c.resigns) << c.resign << "\n" << out;
  }
}

}  // namespace
