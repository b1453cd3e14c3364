// The engine driven as a UCI GUI drives it: the real binary in a temporary
// folder, each exchange waiting for the answer that ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <regex>
#include <string>

#include "driver/engine_process.h"
#include "driver/long_game.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::run_script;
using talvern_test::TempFolder;

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = 0; (at = text.find(needle, at)) != std::string::npos; at += needle.size()) ++n;
  return n;
}

// The board lines of `d` after the given moves, rank 8 first.
std::string board(const char* const ranks[8]) {
  std::string text = "\n";
  for (int k = 0; k < 8; ++k) text += std::string("\t") + ranks[k] + "\n";
  return text;
}

class Uci : public ::testing::Test {
 protected:
  void SetUp() override {
    talvern_test::write_test_setup(folder_, "ht 2\n");
    folder_.write("personality/other.per", DEFAULT_PERSONALITY_TEXT);
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
    ASSERT_TRUE(engine_.send("uci"));
    ASSERT_TRUE(engine_.wait_for("uciok\n"));
  }
  // Sends lines and returns the output up to and including `until`.
  std::string exchange(const std::string& lines, const std::string& until) {
    size_t from = consumed();
    EXPECT_TRUE(engine_.write(lines));
    EXPECT_TRUE(engine_.wait_for(until)) << engine_.output().substr(from);
    return engine_.output().substr(from, consumed() - from);
  }
  // Lines whose only answer is output to standard output, checked by an
  // isready that must come back behind them.
  std::string quiet(const std::string& lines) {
    std::string out = exchange(lines + "isready\n", "readyok\n");
    return out.substr(0, out.size() - std::string("readyok\n").size());
  }
  // Sends a line and returns the output up to the end of the bestmove line.
  std::string search(const std::string& go) {
    std::string out = exchange(go + "\n", "bestmove ");
    size_t before = consumed();
    EXPECT_TRUE(engine_.wait_for("\n"));
    return out + engine_.output().substr(before, consumed() - before);
  }
  size_t consumed() const { return engine_.output().size() - engine_.unread().size(); }
  // The last bestmove line printed so far.
  std::string bestmove() const {
    const std::string& out = engine_.output();
    size_t at = out.rfind("bestmove ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
  }
  TempFolder folder_;
  EngineProcess engine_;
};

TEST_F(Uci, HandshakeListsEveryOption) {
  const std::string out = engine_.output();
  // Nothing comes before the id lines; what the start-up said follows
  // them as information.
  const std::string expected =
      "id name Talvern 1.9\n"
      "id author the Talvern developers\n"
      "info string ht 65536\n"
      "info string EgbbProbe not Loaded!\n"
      "option name Hash type spin default 2 min 1 max 2047\n"
      "option name Threads type spin default 1 min 1 max 64\n"
      "option name Ponder type check default false\n"
      "option name OwnBook type check default false\n"
      "option name Personality type combo default test var other var test\n"
      "option name Move Overhead type spin default 10 min 0 max 5000\n"
      "option name Clear Hash type button\n"
      "uciok\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(quiet(""), "");
  engine_.send("quit");
  EXPECT_EQ(engine_.wait_exit(), 0);
  EXPECT_EQ(engine_.output().find("Bye Bye"), std::string::npos);
}

TEST_F(Uci, OptionsAreClampedAndUnknownOnesChangeNothing) {
  EXPECT_EQ(quiet("setoption name Hash value 0\nsetoption name threads value 99\n"
                  "setoption name Personality value other\nsetoption name Ponder value true\n"
                  "setoption name Clear Hash\n"),
            "");
  EXPECT_EQ(quiet("setoption name Foo value 1\nsetoption name Personality value nosuch\n"
                  "setoption name Hash value lots\nsetoption name OwnBook value maybe\n"
                  "setoption Hash\n"),
            "info string unknown option: Foo\n"
            "info string no personality called \"nosuch\"\n"
            "info string Hash needs a number from 1 to 2047, not \"lots\"\n"
            "info string OwnBook needs true or false, not \"maybe\"\n"
            "info string setoption needs: setoption name <name> [value <value>]\n");
  std::string out = exchange("uci\n", "uciok\n");
  EXPECT_NE(out.find("option name Hash type spin default 1 min 1 max 2047\n"), std::string::npos) << out;
  EXPECT_NE(out.find("option name Threads type spin default 64 min"), std::string::npos) << out;
  EXPECT_NE(out.find("option name Ponder type check default true\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Personality type combo default other var"), std::string::npos) << out;
}

// A file the combo offers that then cannot be read: the GUI is told why, and
// the engine goes on with the personality it had (xboard ends instead).
TEST_F(Uci, APersonalityThatCannotBeReadKeepsTheOldOne) {
  ASSERT_EQ(symlink("nowhere.per", (folder_.path() + "/personality/gone.per").c_str()), 0);
  EXPECT_EQ(quiet("setoption name Personality value gone\n"),
            "Personality gone not found!\n"
            "info string personality \"gone\" could not be read\n");
  std::string out = exchange("uci\n", "uciok\n");
  EXPECT_NE(out.find("Personality type combo default test var gone var other var test\n"), std::string::npos)
      << out;
  EXPECT_NE(search("go depth 2").find("bestmove "), std::string::npos);
}

TEST_F(Uci, PositionsWithCastlingEnPassantAndPromotion) {
  // White takes en passant, Black castles, a promotion takes a rook and is
  // taken back, White castles.
  const char* const after[] = {"r_____k_", "________", "___P____", "________",
                               "________", "________", "________", "__KR___R"};
  EXPECT_EQ(quiet("position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8g8 b7a8q "
                  "f8a8 e1c1\nd\n"),
            board(after));

  const char* const start[] = {"rnbqkbnr", "pppppppp", "________", "________",
                               "________", "________", "PPPPPPPP", "RNBQKBNR"};
  const char* const e4e5[] = {"rnbqkbnr", "pppp_ppp", "________", "____p___",
                              "____P___", "________", "PPPP_PPP", "RNBQKBNR"};
  const char* const d4[] = {"rnbqkbnr", "pppppppp", "________", "________",
                            "___P____", "________", "PPP_PPPP", "RNBQKBNR"};
  EXPECT_EQ(quiet("position startpos\nd\n"), board(start));
  // A longer list of the same game, then one that leaves it early.
  EXPECT_EQ(quiet("position startpos moves e2e4\nposition startpos moves e2e4 e7e5\nd\n"), board(e4e5));
  EXPECT_EQ(quiet("position startpos moves d2d4\nd\n"), board(d4));
  EXPECT_EQ(quiet("ucinewgame\nposition startpos moves\nd\n"), board(start));
}

TEST_F(Uci, BadPositionsKeepThePreviousOneAndIllegalMovesEndTheList) {
  const char* const e4e6[] = {"rnbqkbnr", "pppp_ppp", "____p___", "________",
                              "____P___", "________", "PPPP_PPP", "RNBQKBNR"};
  EXPECT_EQ(quiet("position startpos moves e2e4 e7e6 e4e6 d2d4\nd\n"),
            "info string illegal move e4e6: the move list stops before it\n" + board(e4e6));
  EXPECT_EQ(quiet("position fen 8/8/8/8/8/8/8/8 w - - 0 1\nposition fen\nposition\n"
                  "position startpos e2e4\nd\n"),
            "info string bad position (8/8/8/8/8/8/8/8 w - -); the position is unchanged\n"
            "info string bad position (a FEN needs two to six fields: ); the position is unchanged\n"
            "info string bad position (position needs startpos or fen); the position is unchanged\n"
            "info string bad position (expected moves, not e2e4); the position is unchanged\n" +
                board(e4e6));
  EXPECT_EQ(quiet("nonsense 1 2\n"), "info string unknown command: nonsense\n");
}

TEST_F(Uci, EachLimitEndsTheSearchWithOneBestMove) {
  const std::regex info_line("info depth \\d+ score (cp -?\\d+|mate -?\\d+) time \\d+ nodes \\d+ nps \\d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+\n");
  quiet("position startpos moves e2e4 e7e5\n");
  std::string out = search("go depth 3");
  EXPECT_TRUE(std::regex_search(out, info_line)) << out;
  EXPECT_NE(out.find("info depth 3 "), std::string::npos) << out;
  EXPECT_EQ(out.find("info depth 4 "), std::string::npos) << out;
  EXPECT_TRUE(std::regex_match(bestmove(), std::regex("bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]")));

  for (const char* go : {"go movetime 200", "go wtime 3000 btime 3000 winc 100 binc 100",
                         "go wtime 3000 btime 3000 movestogo 5", "go depth x movetime 100"}) {
    out = search(go);
    EXPECT_EQ(count(out, "bestmove"), 1) << go;
    EXPECT_NE(out.find("info depth"), std::string::npos) << go;
  }
  EXPECT_NE(out.find("info string go: ignored \"depth x\"\n"), std::string::npos) << out;

  // The node budget: the poll that ends the search comes right after it.
  out = search("go nodes 20000");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("info time \\d+ nodes (\\d+) nps"))) << out;
  long long nodes = std::stoll(m[1]);
  EXPECT_GE(nodes, 20000);
  EXPECT_LT(nodes, 21000);

  // searchmoves: every line and the answer start with one of the moves named.
  out = search("go depth 4 searchmoves a2a3 h2h4 e1e3");
  EXPECT_NE(out.find("info string searchmoves: e1e3 is no legal move here\n"), std::string::npos) << out;
  EXPECT_EQ(count(out, " pv "), count(out, " pv a2a3") + count(out, " pv h2h4")) << out;
  std::string best = bestmove();
  EXPECT_TRUE(best.rfind("bestmove a2a3", 0) == 0 || best.rfind("bestmove h2h4", 0) == 0) << best;
}

TEST_F(Uci, InfiniteSearchAnswersIsreadyAndWaitsForStop) {
  quiet("position startpos\n");
  engine_.send("go infinite");
  // Answered while the search runs, and no bestmove before stop, also once
  // a depth limit has ended the search itself.
  EXPECT_EQ(count(quiet(""), "bestmove"), 0);
  std::string out = search("stop");
  EXPECT_EQ(count(out, "bestmove"), 1) << out;

  engine_.send("go infinite depth 2");
  EXPECT_TRUE(engine_.wait_for("info depth 2 "));
  EXPECT_EQ(count(quiet(""), "bestmove"), 0);
  out = search("stop");
  EXPECT_EQ(count(out, "bestmove"), 1) << out;
  EXPECT_EQ(count(quiet("stop\n"), "bestmove"), 0);  // nothing left to answer
}

TEST_F(Uci, PonderhitTurnsPonderingIntoATimedSearch) {
  quiet("position startpos moves e2e4 e7e5\n");
  engine_.send("go ponder wtime 2000 btime 2000");
  EXPECT_EQ(count(quiet(""), "bestmove"), 0);
  std::string out = search("ponderhit");
  EXPECT_EQ(count(out, "bestmove"), 1) << out;

  // After ponderhit the search is on the engine's clock (here far longer
  // than the wait) and stop still ends it with one bestmove.
  engine_.send("go ponder wtime 6000000 btime 6000000");
  EXPECT_EQ(count(quiet("ponderhit\n"), "bestmove"), 0);
  EXPECT_EQ(count(search("stop"), "bestmove"), 1);

  // Stopped while pondering: the bestmove comes at once, and isready behind
  // the stop waits for it.
  engine_.send("go ponder wtime 2000 btime 2000");
  EXPECT_EQ(count(quiet(""), "bestmove"), 0);
  out = exchange("stop\nisready\n", "readyok\n");
  EXPECT_LT(out.find("bestmove"), out.find("readyok")) << out;

  // A ponder search that ends by itself still waits for ponderhit.
  engine_.send("go ponder depth 2");
  EXPECT_TRUE(engine_.wait_for("info depth 2 "));
  EXPECT_EQ(count(quiet(""), "bestmove"), 0);
  EXPECT_EQ(count(search("ponderhit"), "bestmove"), 1);
}

// Positions whose quiescence search alone runs for seconds (a wall of
// pawns about to promote on both sides): every limit still holds within a
// few polls.
TEST_F(Uci, LimitsHoldInsideLongCaptureSequences) {
  struct Case {
    const char* fen;
    const char* go;
    const char* line;    // sent once the search runs, or none
    const char* answer;  // what ends the wait
    int within_ms;       // after the go
  } cases[] = {
      {"8/PPPPPPPP/8/2k5/8/8/pppppppp/3K4 w - - 0 1", "go movetime 10", nullptr, "bestmove ", 210},
      {"1N6/P1PPPPPP/8/1k6/8/K7/pp3ppp/3qn3 w - - 4 7", "go movetime 0", nullptr, "bestmove ", 200},
      {"8/PPPPPPPP/8/2k5/8/8/pppppppp/3K4 w - - 0 1", "go nodes 1000", nullptr, "bestmove ", 200},
      {"8/PPPPPPPP/8/2k5/8/8/pppppppp/3K4 w - - 0 1", "go infinite", "isready\n", "readyok\n", 200},
      {"8/PPPPPPPP/8/2k5/8/8/pppppppp/3K4 w - - 0 1", "go infinite", "stop\n", "bestmove ", 200},
  };
  using Clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.go);
    quiet(std::string("position fen ") + c.fen + "\n");
    ASSERT_TRUE(engine_.send(c.go));
    if (c.line) ASSERT_TRUE(engine_.write(c.line));
    const auto start = Clock::now();
    EXPECT_TRUE(engine_.wait_for(c.answer, c.within_ms * talvern_test::SLOWDOWN)) << engine_.unread();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LE(took, c.within_ms * talvern_test::SLOWDOWN);
    if (std::string(c.answer) != "bestmove ") search("stop");
    EXPECT_TRUE(std::regex_match(bestmove(), std::regex("bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder .*)?")))
        << bestmove();
  }
}

// Games of any length: the board keeps what the draw rules need, and every
// list gets a legal move from its last position.
TEST_F(Uci, LongGamesGetALegalMove) {
  using talvern_test::knight_shuffle;
  struct Case {
    const char* what;
    std::vector<std::string> moves;
  } cases[] = {
      {"928 plies", knight_shuffle(928)},
      {"929 plies", knight_shuffle(929)},
      {"4000 plies", knight_shuffle(4000)},
      {"random 4000 plies", talvern_test::random_game(4000, 7)},
      {"longer than the game record", knight_shuffle(GAME_RECORD_SIZE + 9)},
      // Taking that one back to its set-up reaches beyond the record.
      {"a new game behind it", {"e2e4", "e7e5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string position = "position startpos moves";
    for (const std::string& m : c.moves) position += " " + m;
    EXPECT_EQ(quiet(position + "\n"), "");
    std::string out = search("go depth 3");
    EXPECT_EQ(out.find("info string"), std::string::npos) << out.substr(0, 400);
    // The answer, played on the test's own copy of the game, which the
    // engine's board shows too.
    set_game_start_position();
    for (const std::string& m : c.moves) ASSERT_TRUE(play_move_unjudged(m.c_str()));
    EXPECT_EQ(quiet("d\n"), game.board_text());
    const std::string best = bestmove();
    ASSERT_GE(best.size(), 13u) << best;
    std::string text = best.substr(9, best.find(' ', 9) - 9);
    Move move = parse_move_text(text.data());
    EXPECT_TRUE(move && game.match_move(move)) << best;
  }
  set_game_start_position();
}

TEST_F(Uci, SingleMoveAndNoMovePositions) {
  quiet("position fen 7k/8/8/8/8/8/6q1/7K w - - 0 1\n");
  // On the clock the forced move is played at once, without a line; an
  // analysis searches it and reports its score.
  std::string out = search("go wtime 10000 btime 10000");
  EXPECT_EQ(bestmove(), "bestmove h1g2");
  EXPECT_EQ(out.find(" pv "), std::string::npos) << out;
  engine_.send("go infinite");
  EXPECT_EQ(count(quiet(""), "bestmove"), 0);
  out = search("stop");
  EXPECT_EQ(bestmove().rfind("bestmove h1g2", 0), 0u) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("info depth [1-9][0-9]* .*score .* pv h1g2"))) << out;

  // Fool's mate: no claim, a mate score and no move.
  out = quiet("position startpos moves f2f3 e7e5 g2g4 d8h4\n");
  EXPECT_EQ(out, "");
  out = search("go depth 5");
  EXPECT_EQ(bestmove(), "bestmove 0000");
  EXPECT_NE(out.find("info depth 0 score mate 0\n"), std::string::npos) << out;
  quiet("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n");
  out = search("go depth 5");
  EXPECT_NE(out.find("info depth 0 score cp 0\n"), std::string::npos) << out;
  EXPECT_EQ(engine_.output().find(" {"), std::string::npos);
}

TEST_F(Uci, MateScoresCountMovesFromTheSideToMove) {
  quiet("position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1\n");
  std::string out = search("go depth 4");
  EXPECT_NE(out.find("score mate 1 "), std::string::npos) << out;
  EXPECT_EQ(bestmove(), "bestmove f1f8");
  quiet("position fen 3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1\n");
  out = search("go depth 4");
  EXPECT_NE(out.find("score mate 1 "), std::string::npos) << out;
  EXPECT_EQ(bestmove(), "bestmove d8d1");
  // White to move is mated in one whatever it plays.
  quiet("position fen 6k1/8/8/P7/8/r7/1r6/7K w - - 0 1\n");
  out = search("go depth 4");
  EXPECT_NE(out.find("score mate -1 "), std::string::npos) << out;
}

// Random lines never bring the engine down, and every go gets exactly one
// bestmove, however the lines that follow cut its search short.
TEST(UciSession, RandomLinesKeepOneBestMovePerGo) {
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 1\n");
  const char* const words[] = {"startpos", "fen", "moves", "e2e4", "e7e5", "e1g1", "e7e8q", "a7a8n",
                               "0000", "h9h9", "8/8/8/8/8/8/8/K6k", "w", "b", "-", "KQkq", "e3",
                               "4k3/8/8/8/8/8/8/4K2R", "0", "-1", "99999999999", "x", "name", "value",
                               "wtime", "btime", "winc", "movestogo", "movetime", "depth", "nodes",
                               "infinite", "ponder", "searchmoves", "Threads", "Ponder", "OwnBook",
                               "Personality", "Clear", "Hash", "true"};
  const char* const commands[] = {"position", "position", "go", "go", "setoption", "stop",
                                  "ponderhit", "isready", "ucinewgame", "d", "debug", "bogus"};
  std::mt19937 rng(13);
  std::string script = "uci\n";
  int gos = 0;
  for (int line = 0; line < 400; ++line) {
    std::string command = commands[rng() % 12];
    std::string text = command;
    int n = int(rng() % 9);
    for (int k = 0; k < n; ++k) {
      std::string w = words[rng() % (sizeof words / sizeof words[0])];
      // A huge Hash would take gigabytes: sizes stay small here.
      if (command == "setoption" && w == "Hash") w = "Hash value " + std::to_string(rng() % 4);
      text += " " + w;
    }
    if (command == "go") {
      ++gos;
      text += " depth 2";
    }
    script += text + "\n";
  }
  script += "stop\nisready\n";
  int code = -1;
  std::string out = run_script(folder.path(), script, {}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count(out, "\nbestmove "), gos);
  EXPECT_EQ(out.substr(out.size() - 8), "readyok\n");
  EXPECT_EQ(out.find(" {"), std::string::npos);
}

TEST(UciSession, OnlyAFirstUciCommandSwitches) {
  TempFolder folder;
  talvern_test::write_test_setup(folder);
  EXPECT_EQ(run_script(folder.path(), "\nxboard\nuci\nquit\n"), "\nError (unknown command): uci\nBye Bye\n");
  std::string out = run_script(folder.path(), "  \nuci\nisready\nquit\n");
  EXPECT_NE(out.find("uciok\nreadyok\n"), std::string::npos) << out;
}

}  // namespace
