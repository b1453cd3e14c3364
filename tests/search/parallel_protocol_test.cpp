// The parallel search through the real engine: threads started and ended by
// mt, helpers asleep between searches, the results of eight threads against
// one, a short game, and quitting in the middle of a search.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/searcher.h"
#include "driver/engine_process.h"
#include "search_fixture.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

// Threads of the process and the scheduler state of each (R running, S
// sleeping ...), from /proc.
std::string task_states(pid_t pid) {
  std::string states;
  std::error_code ec;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // A thread may end while it is read: plain reads, which then just fail.
    char buffer[512];
    const int fd = open((entry.path() / "stat").c_str(), O_RDONLY);
    if (fd < 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0) continue;
    const std::string text(buffer, size_t(got));
    size_t paren = text.rfind(')');
    if (paren != std::string::npos && paren + 2 < text.size()) states += text[paren + 2];
  }
  return states;
}

// Polls until pred holds for the task states (threads end and fall asleep on
// their own time); false after a few seconds.
template <typename Pred>
bool tasks_become(pid_t pid, Pred pred) {
  for (int i = 0; i < 500; i++) {
    if (pred(task_states(pid))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct Result {
  int score = 0;
  std::string move;
  long long splits = -1, bad_splits = -1;
};

Result result_of(const std::string& out) {
  Result r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    int depth, score, centis;
    long long nodes;
    if (!line.empty() && line[0] >= '0' && line[0] <= '9' &&
        std::sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &centis, &nodes) == 4)
      r.score = score;
    int lazy;
    long long s, b;
    if (std::sscanf(line.c_str(), "lazy_eval = %d splits = %lld badsplits = %lld", &lazy, &s, &b) == 3) {
      r.splits = s;
      r.bad_splits = b;
    }
    if (line.rfind("move ", 0) == 0) r.move = line.substr(5);
  }
  return r;
}

// The move in the engine's text form, when it is legal in fen.
bool legal_in(const char* fen, const std::string& text) {
  Position s;
  if (!s.set_fen(fen)) return false;
  MoveList legal;
  const int n = s.gen_legal_moves(legal);
  for (int i = 0; i < n; i++)
    if (move_text(legal.moves[i]) == text) return true;
  return false;
}

class ParallelProtocol : public ::testing::Test {
 protected:
  void SetUp() override {
    talvern_test::write_default_setup(folder_, "ht 16\n");
    // Every search rule a personality can switch on, for the split points
    // to share.
    folder_.write("personality/rules.per", std::string(DEFAULT_PERSONALITY_TEXT) +
                                               "\nlmr_table 45\nlmp_count 3\nrfp_margin 90\nfutl_plies 3\n"
                                               "futl_growth 100\nsee_quiet 25\nsee_capture 90\nnull_base 3\n"
                                               "null_verify 4\niid_cut_depth 4\nhistory_max 10368\n"
                                               "counter_move 1\ncont_history 1\nsingular_depth 4\n");
  }
  bool start(EngineProcess& engine) {
    return engine.start(TALVERN_BINARY, folder_.path()) && engine.send("xboard\nnew\nforce");
  }
  // The engine's search of fen with threads and limits; every line it printed.
  std::string think(int threads, const char* fen, const std::string& limits,
                    const std::string& personality = "default") {
    EngineProcess engine;
    if (!start(engine)) return "<could not start>";
    engine.send("personality " + personality + "\nmt " + std::to_string(threads) + "\nsetboard " + fen + "\n" +
                limits + "\ngo");
    bool moved = engine.wait_for("\nmove ", 120000) && engine.wait_for("\n", 120000);
    engine.send("quit");
    // A sanitizer report makes the engine exit with another status.
    const int code = engine.wait_exit(60000);
    if (code != 0) {
      ADD_FAILURE() << "engine exit status " << code << "\n" << engine.output();
      return "<exit " + std::to_string(code) + ">\n";
    }
    return moved ? engine.output() : "<no move>\n" + engine.output();
  }
  TempFolder folder_;
};

TEST_F(ParallelProtocol, MtStartsAndEndsHelperThreads) {
  EngineProcess engine;
  ASSERT_TRUE(start(engine));
  // A first helper started and ended: a sanitizer's runtime may add a thread
  // of its own when the process first creates one.
  const size_t alone = task_states(engine.pid()).size();
  engine.send("mt 2");
  ASSERT_TRUE(engine.wait_for("processors [2]\n"));
  size_t with_helper = 0;
  ASSERT_TRUE(tasks_become(engine.pid(), [&](const std::string& t) {
    with_helper = t.size();
    return t.size() > alone;
  }));
  engine.send("mt 1");
  ASSERT_TRUE(engine.wait_for("processors [1]\n"));
  ASSERT_TRUE(tasks_become(engine.pid(), [&](const std::string& t) { return t.size() == with_helper - 1; }));
  const size_t base = with_helper - 1;
  struct Step {
    const char* command;
    size_t helpers;
  } steps[] = {{"mt 2", 1}, {"mt 8", 7}, {"mt 3", 2}, {"mt 12", 11}, {"mt 1", 0}};
  for (const Step& s : steps) {
    engine.send(s.command);
    ASSERT_TRUE(engine.wait_for("processors [")) << s.command;
    EXPECT_TRUE(tasks_become(engine.pid(), [&](const std::string& t) { return t.size() == base + s.helpers; }))
        << s.command << ": " << task_states(engine.pid());
  }
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST_F(ParallelProtocol, OneThreadNeverSplitsAndEightDo) {
  const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -";
  Result one = result_of(think(1, fen, "sd 8"));
  EXPECT_EQ(one.splits, 0);
  EXPECT_EQ(one.bad_splits, 0);
  std::string out = think(8, fen, "sd 9");
  Result eight = result_of(out);
  EXPECT_GT(eight.splits, 0) << out;
  EXPECT_GT(eight.bad_splits, 0) << "cutoffs at split points are counted";
  EXPECT_LE(eight.bad_splits, eight.splits);
}

TEST_F(ParallelProtocol, HelpersSleepAfterTheSearch) {
  EngineProcess engine;
  ASSERT_TRUE(start(engine));
  engine.send("mt 8\nsd 8\ngo");
  ASSERT_TRUE(engine.wait_for("\nmove ", 120000));
  // Spinning threads show as running; after the search every thread of the
  // engine waits (the main thread for input, the helpers for a search).
  EXPECT_TRUE(tasks_become(engine.pid(), [](const std::string& t) {
    return t.size() >= 8 && t.find_first_not_of("S") == std::string::npos;
  })) << task_states(engine.pid());
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST_F(ParallelProtocol, OneFourAndEightThreadsFindTheSameMates) {
  struct Case {
    const char* fen;
    int score;
    const char* move;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 9800, "Ra1-a8"},
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - -", 9600, "Rd2-d8"},
      {"rr4k1/5ppp/8/8/8/3R4/3R1PPP/3R2K1 w - -", 9400, ""},
  };
  for (const char* personality : {"default", "rules"})
    for (const Case& c : cases)
      for (int threads : {1, 4, 8}) {
        std::string out = think(threads, c.fen, "sd 7", personality);
        Result r = result_of(out);
        EXPECT_EQ(r.score, c.score) << personality << ", " << threads << " threads: " << c.fen << "\n" << out;
        if (*c.move) {
          EXPECT_EQ(r.move, c.move) << personality << ", " << threads << " threads: " << c.fen;
        }
      }
}

TEST_F(ParallelProtocol, QuietPositionsGetALegalMoveAndANearScore) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - -",
      "r4rk1/1b2qppp/p1n1p3/1p6/3P4/P1NB1N2/1P3PPP/R2Q1RK1 b - -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  for (const char* fen : fens) {
    Result one = result_of(think(1, fen, "sd 7"));
    std::string out = think(8, fen, "sd 7");
    Result eight = result_of(out);
    EXPECT_TRUE(legal_in(fen, eight.move)) << fen << "\n" << out;
    // Eight threads search other trees to the same depth: close, not equal.
    EXPECT_NEAR(eight.score, one.score, 60) << fen;
    // With every search rule on, deeper: the pruning and the shared tables
    // at split points.
    out = think(8, fen, "sd 12", "rules");
    EXPECT_TRUE(legal_in(fen, result_of(out).move)) << fen << "\n" << out;
  }
}

TEST_F(ParallelProtocol, ShortGameAgainstItself) {
  EngineProcess engine;
  ASSERT_TRUE(start(engine));
  engine.send("mt 8\nsd 6\ngo");
  Position board;
  ASSERT_TRUE(board.set_fen(START_FEN));
  for (int ply = 0; ply < 16; ply++) {
    ASSERT_TRUE(engine.wait_for("\nmove ", 120000)) << engine.output();
    ASSERT_TRUE(engine.wait_for("\n", 10000));
    std::string text = engine.output().substr(0, engine.output().size() - 1);
    text = text.substr(text.rfind("move ") + 5);
    MoveList legal;
    const int n = board.gen_legal_moves(legal);
    Move played = 0;
    for (int i = 0; i < n; i++)
      if (move_text(legal.moves[i]) == text) played = legal.moves[i];
    ASSERT_NE(played, 0u) << "illegal move " << text << " at ply " << ply;
    board.do_move(played);
    if (engine.unread().find("{") != std::string::npos) break;  // a result was claimed
    engine.send("go");  // the engine takes the other side
  }
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
}

TEST_F(ParallelProtocol, QuitStopsAnEightThreadSearch) {
  EngineProcess engine;
  ASSERT_TRUE(start(engine));
  engine.send("mt 8\nst 60\ngo");
  ASSERT_TRUE(engine.wait_for("\n6 ", 120000));  // deep enough to be splitting
  const auto sent = std::chrono::steady_clock::now();
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(30000), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - sent).count();
  EXPECT_LT(ms, 5000) << "threads left working after quit";
  EXPECT_NE(engine.output().find("Bye Bye"), std::string::npos);
}

}  // namespace
