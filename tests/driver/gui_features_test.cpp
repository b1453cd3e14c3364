// What a modern GUI meets with `gui_features on`, and that every line stays as
// it was with it off: the xboard features and commands, analysis that follows
// the board, the UCI option lines, and two engines sharing one folder.
#include <gtest/gtest.h>

#include <regex>
#include <vector>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

const char* const OLD_FEATURES =
    "feature sigint=0 sigterm=0 setboard=1 draw=0 done=1 colors=0 name=1 myname=\"Talvern 1.9\"\n";
// Black mates at once with Qd8-h4 after 1. f3 e5 2. g4, and with no other move.
const char* const FOOLS_MATE = "f2f3\ne7e5\ng2g4\n";

class Features : public ::testing::Test {
 protected:
  void start(bool on, const std::string& more_ini = "") {
    talvern_test::write_test_setup(folder_, std::string("ht 2\n") + (on ? "gui_features on\n" : "") + more_ini);
    folder_.write("personality/other.per", DEFAULT_PERSONALITY_TEXT);
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
    engine_.exchange("xboard\n");
  }
  std::string exchange(const std::string& lines) { return engine_.exchange(lines); }
  TempFolder folder_;
  EngineProcess engine_;
};

struct XboardCase {
  const char* input;
  const char* on;   // the whole answer with the features on, or a regex when it starts with ^
  const char* off;  // the same with them off
};

// One engine per setting; each case runs in the game left by the ones before
// it, so every case starts with what it needs.
const XboardCase XBOARD_CASES[] = {
    {"ping 7\n", "pong 7\n", "Error (unknown command): ping\nError (unknown command): 7\n"},
    {"new\nforce\ne2e5\n", "Illegal move: e2e5\n", "Error (unknown command): e2e5\n"},
    {"new\nforce\nfoo\n", "Error (unknown command): foo\n", "Error (unknown command): foo\n"},
    // remove takes back both moves: they can be played again.
    {"new\nforce\ne2e4\ne7e5\nremove\ne2e4\ne7e5\n", "",
     "Error (unknown command): remove\nError (unknown command): e2e4\nError (unknown command): e7e5\n"},
    {"new\nforce\nbk\n", " no book moves\n\n", "Error (unknown command): bk\n"},
    {"new\nforce\ne2e4\nhint\n", "^Hint: [a-h][1-8][a-h][1-8]\n$", "Error (unknown command): hint\n"},
    {"new\nforce\nexclude e2e4\ninclude all\nrejected ping\n", "",
     "Error (unknown command): exclude\nError (unknown command): include\n"
     "Error (unknown command): all\nError (unknown command): rejected\nError (unknown command): ping\n"},
    {"new\nforce\nexclude e2e5\n", "Error (no legal move): exclude e2e5\n",
     "Error (unknown command): exclude\nError (unknown command): e2e5\n"},
    {"option Nonsense=3\n", "Error (bad option): Nonsense=3\n",
     "Error (unknown command): option\nError (unknown command): Nonsense=3\n"},
};

TEST_F(Features, XboardCommandsWithTheFeaturesOnAndOff) {
  for (bool on : {true, false}) {
    EngineProcess engine;
    TempFolder folder;
    talvern_test::write_test_setup(folder, std::string("ht 2\n") + (on ? "gui_features on\n" : ""));
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    engine.exchange("xboard\n");
    for (const XboardCase& c : XBOARD_CASES) {
      const std::string expected = on ? c.on : c.off;
      const std::string out = engine.exchange(c.input);
      if (expected[0] == '^')
        EXPECT_TRUE(std::regex_search(out, std::regex(expected))) << (on ? "on: " : "off: ") << c.input << out;
      else
        EXPECT_EQ(out, expected) << (on ? "on: " : "off: ") << c.input;
    }
  }
}

// Searches of the engine's own move, as XBoard sees their thinking lines.
struct SearchCase {
  const char* input;
  const char* on;  // regex of the output up to the move
  const char* off;
};
const SearchCase SEARCH_CASES[] = {
    // The mate in two as XBoard counts it, from the engine's side.
    {"setboard 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1\nsd 4\ngo\n",
     "\n4 100002 [0-9]+ [0-9]+  Qg3-g6", "\n4 9600 [0-9]+ [0-9]+  Qg3-g6"},
    // nopost: the move without thinking lines.
    {"nopost\nnew\nforce\ne2e4\nsd 3\ngo\n", "^# nodes = [^\n]*\n# [^\n]*\n# [^\n]*\nmove ",
     "^Error \\(unknown command\\): nopost\n2 (.|\n)*\n3 "},
};

TEST_F(Features, ThinkingLinesWithTheFeaturesOnAndOff) {
  for (bool on : {true, false})
    for (const SearchCase& c : SEARCH_CASES) {
      EngineProcess engine;
      TempFolder folder;
      talvern_test::write_test_setup(folder, std::string("ht 2\n") + (on ? "gui_features on\n" : ""));
      ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
      engine.exchange("xboard\n");
      ASSERT_TRUE(engine.write(c.input));
      ASSERT_TRUE(engine.wait_for("move "));
      const std::string out = engine.output().substr(engine.output().find("pht 65536\n") + 10);
      EXPECT_TRUE(std::regex_search(out, std::regex(on ? c.on : c.off))) << (on ? "on: " : "off: ") << out;
    }
}

// With the features every depth's line comes once (the end of an iteration
// repeats the last new best line only off), and the statistics are comments
// that XBoard leaves out of its engine output.
TEST_F(Features, EachLineOnceAndTheStatisticsAsComments) {
  // A thinking line followed by one with the same depth, score and moves.
  const std::regex repeated("\n([0-9]+ -?[0-9]+) [0-9]+ [0-9]+(  [^\n]*)\n\\1 [0-9]+ [0-9]+\\2\n");
  for (bool on : {true, false}) {
    EngineProcess engine;
    TempFolder folder;
    talvern_test::write_test_setup(folder, std::string("ht 2\n") + (on ? "gui_features on\n" : ""));
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    engine.exchange("xboard\n");
    ASSERT_TRUE(engine.write("new\nforce\ne2e4\nsd 7\ngo\n"));
    ASSERT_TRUE(engine.wait_for("move "));
    const std::string out = engine.output();
    EXPECT_EQ(std::regex_search(out, repeated), !on) << (on ? "on: " : "off: ") << out;
    EXPECT_NE(out.find(on ? "\n# nodes = " : "\nnodes = "), std::string::npos) << out;
    EXPECT_NE(out.find(on ? "\n# hit rate for tables: " : "\nhit rate for tables: "), std::string::npos) << out;
  }
}

TEST_F(Features, HandshakeOffersTheFeaturesAndTheSettingsDialog) {
  start(false);
  EXPECT_EQ(exchange("protover 2\n"), OLD_FEATURES);
  EXPECT_EQ(exchange("gui_features on\nprotover 2\n"),
            "feature done=0\n"
            "feature ping=1 setboard=1 playother=0 san=0 usermove=0 time=1 draw=0 sigint=0 sigterm=0 "
            "reuse=1 analyze=1 colors=0 name=1 memory=1 smp=1 exclude=1 egt=\"scorpio\" variants=\"normal,fischerandom\" "
            "myname=\"Talvern 1.9\"\n"
            "feature option=\"Personality -combo other /// *test\"\n"
            "feature option=\"Hash -spin 2 1 2047\"\n"
            "feature option=\"Threads -spin 1 1 64\"\n"
            "feature option=\"Book -check 0\"\n"
            "feature option=\"Bitbase path -path ./egbb/\"\n"
            "feature option=\"MultiPV -spin 1 1 32\"\n"
            "feature option=\"UCI_LimitStrength -check 0\"\n"
            "feature option=\"UCI_Elo -spin 2200 800 2200\"\n"
            "feature done=1\n");
  // The dialog's settings, memory and cores, as the next handshake shows them.
  // 100 MB in all: the largest main table that fits beside the caches.
  const std::string out = exchange("memory 100\ncores 2\noption Personality=other\noption MultiPV=2\nprotover 2\n");
  EXPECT_NE(out.find("MultiPV -spin 2 1 32\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Personality -combo *other /// test\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Hash -spin 64 1 2047\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Threads -spin 2 1 64\"\n"), std::string::npos) << out;
  EXPECT_NE(exchange("option Hash=63\noption Threads=1\nprotover 2\n").find("Hash -spin 32 1 2047\"\n"),
            std::string::npos);
  EXPECT_EQ(exchange("gui_features off\nprotover 2\n"), OLD_FEATURES);
}

// A thinking line of the analysis whose score is s and whose first move is m.
bool analysis_line(EngineProcess& engine, const std::string& score, const std::string& move) {
  return engine.wait_for(" " + score + " ") && engine.wait_for("  " + move);
}

TEST_F(Features, AnalysisFollowsTheBoardUntilExit) {
  start(true);
  ASSERT_TRUE(engine_.send("force\npost\nanalyze"));
  ASSERT_TRUE(engine_.wait_for("\n3 "));
  // Moves, a ping answered without a stop, an excluded move, undo, setboard.
  ASSERT_TRUE(engine_.write(FOOLS_MATE));
  EXPECT_TRUE(analysis_line(engine_, "100001", "Qd8-h4"));
  ASSERT_TRUE(engine_.send("ping 3"));
  EXPECT_TRUE(engine_.wait_for("pong 3\n"));
  ASSERT_TRUE(engine_.send("exclude d8h4"));
  ASSERT_TRUE(engine_.wait_for("nodes = "));  // the analysis stops and starts again
  ASSERT_TRUE(engine_.wait_for("  "));           // a thinking line's gap before its moves
  EXPECT_EQ(engine_.unread().find("100001"), std::string::npos) << engine_.unread();
  ASSERT_TRUE(engine_.send("include all"));
  EXPECT_TRUE(analysis_line(engine_, "100001", "Qd8-h4"));
  ASSERT_TRUE(engine_.send("undo\nundo\ne7e6\ng2g4"));  // the excluded set went with the position
  EXPECT_TRUE(analysis_line(engine_, "100001", "Qd8-h4"));
  ASSERT_TRUE(engine_.send("setboard 7k/8/6K1/8/8/8/8/R7 w - - 0 1"));
  EXPECT_TRUE(analysis_line(engine_, "100001", "Ra1-a8"));
  // exit ends it: nothing more is searched, and the engine still plays no move.
  exchange("exit\n");
  EXPECT_EQ(exchange("ping 4\n"), "pong 4\n") << engine_.output();
  EXPECT_EQ(exchange("e2e4\n"), "Illegal move: e2e4\n");
}

TEST_F(Features, AnalysisWithSeveralLines) {
  start(true, "sd 3\n");
  ASSERT_TRUE(engine_.send("option MultiPV=2\nforce\npost\nanalyze"));
  ASSERT_TRUE(engine_.wait_for("nodes = "));  // the depth limit ends it
  const std::regex depth3("\n3 -?[0-9]+ [0-9]+ [0-9]+  ([^ \n]+)");
  const std::string out = engine_.output();
  std::vector<std::string> first;
  for (std::sregex_iterator it(out.begin(), out.end(), depth3), end; it != end; ++it) first.push_back((*it)[1]);
  ASSERT_EQ(first.size(), 2u) << out;
  EXPECT_NE(first[0], first[1]);
}

TEST_F(Features, WithoutTheFeaturesAnalysisEndsAtTheFirstLine) {
  start(false);
  ASSERT_TRUE(engine_.send("force\nanalyze"));
  ASSERT_TRUE(engine_.wait_for("\n2 "));
  exchange("e2e4\n");
  EXPECT_EQ(exchange("\n"), "");
}

// Ponder and hint: the ponder move is the hint, and a ping is answered
// without stopping the ponder search.
TEST_F(Features, HintAndPingWhilePondering) {
  start(true, "sd 6\n");
  ASSERT_TRUE(engine_.send("hard\nnew\ne2e4"));
  ASSERT_TRUE(engine_.wait_for("pondering after move ["));
  ASSERT_TRUE(engine_.wait_for("\n"));
  ASSERT_TRUE(engine_.send("ping 9\nhint"));
  EXPECT_TRUE(engine_.wait_for("pong 9\nHint: "));
  EXPECT_EQ(exchange("force\n").find("Error"), std::string::npos);
}

struct UciCase {
  const char* ini;
  const char* input;
  const char* expected;  // a line the answer holds
};

// Hash never above the request nor the maximum; the personality combo
// without protocol keywords among its choices.
const UciCase UCI_CASES[] = {
    {"", "setoption name Hash value 65\nuci\n", "option name Hash type spin default 64 min 1 max 2047\n"},
    {"", "setoption name Hash value 2047\nuci\n", "option name Hash type spin default 1024 min 1 max 2047\n"},
    {"", "setoption name Hash value 1\nuci\n", "option name Hash type spin default 1 min 1 max 2047\n"},
    {"gui_features on\n", "uci\n",
     "option name Personality type combo default default.per var default.per var other\n"},
    {"", "uci\n", "option name Personality type combo default default var default var other\n"},
    {"gui_features on\n", "setoption name Personality value other\nsetoption name Personality value default.per\nuci\n",
     "option name Personality type combo default default.per var default.per var other\n"},
    {"gui_features on\n", "uci\n", "option name UCI_AnalyseMode type check default false\n"},
};

TEST(UciFeatures, OptionLines) {
  for (const UciCase& c : UCI_CASES) {
    TempFolder folder;
    folder.write("personality/default.per", DEFAULT_PERSONALITY_TEXT);
    folder.write("personality/other.per", DEFAULT_PERSONALITY_TEXT);
    folder.write("talvern.ini", std::string("personality default\nht 2\n") + c.ini);
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write(std::string("uci\n") + c.input + "isready\n"));
    ASSERT_TRUE(engine.wait_for("uciok\n"));
    ASSERT_TRUE(engine.wait_for("readyok\n"));
    const std::string out = engine.output().substr(engine.output().find("uciok\n"));
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.input << out;
    EXPECT_EQ(out.find("info string"), std::string::npos) << out;
  }
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 2\n");
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
  ASSERT_TRUE(engine.write("uci\nisready\n"));
  ASSERT_TRUE(engine.wait_for("readyok\n"));
  EXPECT_EQ(engine.output().find("UCI_AnalyseMode"), std::string::npos);
}

// go mate N stops once the mate is found; a bare go searches until stop.
TEST(UciFeatures, GoMateAndBareGo) {
  for (bool on : {true, false}) {
    TempFolder folder;
    talvern_test::write_test_setup(folder, std::string("ht 2\n") + (on ? "gui_features on\n" : ""));
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write("uci\nposition fen 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1\n"
                             "go mate 2\n"));
    ASSERT_TRUE(engine.wait_for("bestmove g3g6"));
    const std::string mate = engine.output();
    EXPECT_EQ(mate.find("info string go: ignored \"mate\"\ninfo string go: ignored \"2\"\n") != std::string::npos,
              !on) << mate;
    // A mate in one is searched to the last depth at once: the bare go's
    // answer waits for stop, as after go infinite.
    ASSERT_TRUE(engine.write("position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1\ngo\n"));
    ASSERT_TRUE(engine.wait_for("info time "));
    ASSERT_TRUE(engine.write("isready\n"));
    ASSERT_TRUE(engine.wait_for("\n"));
    ASSERT_TRUE(engine.wait_for("readyok\n"));
    const std::string before_stop = engine.output().substr(mate.size());
    EXPECT_EQ(before_stop.find("bestmove") == std::string::npos, on) << before_stop;
    ASSERT_TRUE(engine.write("stop\nisready\n"));
    ASSERT_TRUE(engine.wait_for("readyok\n"));
    EXPECT_NE(engine.output().find("bestmove a1a8", mate.size()), std::string::npos);
  }
}

// The info lines of a search: bounds on fail-high and fail-low lines, depth 1,
// no line twice, seldepth, hashfull and tbhits, currmove after a second.
struct InfoCase {
  const char* position;
  const char* go;
  const char* on;   // regex every output with the features on matches
  const char* off;  // the same with them off
};
const InfoCase INFO_CASES[] = {
    {"startpos", "go depth 1", "^info depth 1 seldepth [0-9]+ score cp -?[0-9]+ time [0-9]+ nodes [0-9]+ nps [0-9]+ "
                               "hashfull [0-9]+ tbhits 0 pv e2e4\ninfo time",
     "^[^]*\ninfo depth 2 score cp -?[0-9]+ time [0-9]+ nodes [0-9]+ nps [0-9]+ pv [^]*$"},
    // The mate in two at depth 2: the better scores that are only bounds
    // are not shown as mates; the exact one is.
    {"fen 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "go depth 2",
     "^((?!score mate [0-9]+ (lower|upper)bound)[^])*\ninfo depth 2 [^\n]* score mate 2 time [^\n]*pv g3g6 d8e8 g6h7\n"
     "info time",
     "info depth 2 score mate 3 time [^\n]*\ninfo depth 2 score mate 2 time [^\n]*\n"
     "info depth 2 score mate 2 time [^\n]*\ninfo depth 2 score mate 2 time [^\n]*\ninfo time"},
    // Until stop: once the search has run a second, each root move it takes up.
    {"startpos", "go infinite", "info depth [0-9]+ currmove [a-h][1-8][a-h][1-8] currmovenumber [0-9]+\n",
     "^((?!currmove)[^])*$"},
};

TEST(UciFeatures, InfoLines) {
  for (bool on : {true, false})
    for (const InfoCase& c : INFO_CASES) {
      TempFolder folder;
      talvern_test::write_test_setup(folder, std::string("ht 2\n") + (on ? "gui_features on\n" : ""));
      EngineProcess engine;
      ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
      ASSERT_TRUE(engine.write(std::string("uci\nposition ") + c.position + "\n" + c.go + "\n"));
      if (std::string(c.go) == "go infinite") {
        if (on) EXPECT_TRUE(engine.wait_for("currmovenumber"));
        else EXPECT_FALSE(engine.wait_for("info depth 8 ") && engine.wait_for("currmove", 1500));
        ASSERT_TRUE(engine.send("stop"));
      }
      ASSERT_TRUE(engine.wait_for("bestmove "));
      const std::string out = engine.output().substr(engine.output().find("uciok\n") + 6);
      EXPECT_TRUE(std::regex_search(out, std::regex(on ? c.on : c.off))) << (on ? "on: " : "off: ") << c.go << "\n" << out;
      // No line repeats the one before it, times and counts aside.
      if (!on) continue;
      const std::regex counts(" time [0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+");
      std::string last;
      for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = std::regex_replace(out.substr(at, end - at), counts, "");
        if (line.rfind("info depth", 0) == 0 && line.find("currmove") == std::string::npos) {
          EXPECT_NE(line, last) << out;
          last = line;
        }
      }
    }
}

// The lines of one depth in a several-line search: their numbers, scores and
// first moves.
struct DepthLines {
  std::vector<int> numbers, scores;
  std::vector<std::string> moves;
};
DepthLines lines_at(const std::string& out, int depth) {
  DepthLines d;
  const std::regex line("info depth " + std::to_string(depth) +
                        " seldepth [0-9]+ multipv ([0-9]+) score cp (-?[0-9]+) [^\n]* pv ([a-h1-8]+)");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    d.numbers.push_back(std::stoi((*it)[1]));
    d.scores.push_back(std::stoi((*it)[2]));
    d.moves.push_back((*it)[3]);
  }
  return d;
}

// MultiPV k: each depth the k best root moves, each once, best first; fewer
// when the position has fewer moves. MultiPV 1 searches as without it.
TEST(UciFeatures, SeveralLines) {
  struct Case {
    const char* setup;
    const char* position;
    int lines;  // expected at each depth; 0: no multipv word at all
  } cases[] = {
      {"setoption name MultiPV value 3\n", "startpos", 3},
      {"setoption name MultiPV value 16\n", "startpos", 16},
      {"setoption name MultiPV value 99\n", "startpos", 20},  // 32 at most, 20 moves here
      {"setoption name MultiPV value 5\n", "fen 7k/8/8/8/8/8/5PP1/6K1 w - - 0 1", 5},
      {"setoption name MultiPV value 1\n", "startpos", 0},
  };
  std::string single_nodes;
  for (const Case& c : cases) {
    TempFolder folder;
    talvern_test::write_test_setup(folder, "ht 2\ngui_features on\n");
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write(std::string("uci\n") + c.setup + "position " + c.position + "\ngo depth 5\n"));
    ASSERT_TRUE(engine.wait_for("bestmove "));
    ASSERT_TRUE(engine.wait_for("\n"));  // the whole bestmove line
    const std::string out = engine.output();
    if (c.lines == 0) {
      EXPECT_EQ(out.find("multipv"), std::string::npos);
      single_nodes = out.substr(out.rfind("info time "));
      continue;
    }
    for (int depth = 1; depth <= 5; depth++) {
      const DepthLines d = lines_at(out, depth);
      ASSERT_EQ(int(d.numbers.size()), c.lines) << c.setup << depth << "\n" << out;
      for (int k = 0; k < c.lines; k++) {
        EXPECT_EQ(d.numbers[k], k + 1);
        if (k) EXPECT_LE(d.scores[k], d.scores[k - 1]) << out;
        for (int j = 0; j < k; j++) EXPECT_NE(d.moves[k], d.moves[j]) << out;
      }
    }
    EXPECT_NE(out.find("bestmove " + lines_at(out, 5).moves[0]), std::string::npos) << out;
  }
  // The node count of one line is that of a search that never heard of
  // MultiPV.
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 2\ngui_features on\n");
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
  ASSERT_TRUE(engine.write("uci\nposition startpos\ngo depth 5\n"));
  ASSERT_TRUE(engine.wait_for("bestmove "));
  const std::string plain = engine.output();
  auto nodes = [](const std::string& text) {
    std::smatch m;
    return std::regex_search(text, m, std::regex("info time [0-9]+ nodes ([0-9]+) ")) ? m[1].str() : "none";
  };
  EXPECT_EQ(nodes(plain.substr(plain.rfind("info time "))), nodes(single_nodes));
}

// A GUI's player and its analyser in one folder: each has a log of its own,
// and neither truncates nor writes into the other's.
TEST(SharedFolder, TwoEnginesKeepTheirOwnLogs) {
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 2\n");
  EngineProcess first, second;
  ASSERT_TRUE(first.start(TALVERN_BINARY, folder.path()));
  first.exchange("first engine\n");
  ASSERT_TRUE(second.start(TALVERN_BINARY, folder.path()));
  second.exchange("second engine\n");
  first.exchange("first again\n");
  const std::string log = folder.read("log.txt"), log2 = folder.read("log2.txt");
  EXPECT_NE(log.find(">first engine\n"), std::string::npos) << log;
  EXPECT_NE(log.find(">first again\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("second"), std::string::npos) << log;
  EXPECT_NE(log2.find(">second engine\n"), std::string::npos) << log2;
  EXPECT_EQ(log2.find("first"), std::string::npos) << log2;
  // Once the first has gone, the next engine has log.txt again, emptied. (The
  // second goes first: it holds the first one's input pipe since its fork.)
  second.close_input();
  EXPECT_EQ(second.wait_exit(), 0);
  first.close_input();
  EXPECT_EQ(first.wait_exit(), 0);
  EngineProcess third;
  ASSERT_TRUE(third.start(TALVERN_BINARY, folder.path()));
  third.exchange("third engine\n");
  EXPECT_EQ(folder.read("log.txt").find("first"), std::string::npos);
  EXPECT_NE(folder.read("log.txt").find(">third engine\n"), std::string::npos);
}

}  // namespace
