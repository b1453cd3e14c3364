// Chess960 through both protocols: the UCI option and its castling notation
// (the king taking its own rook), xboard's fischerandom variant with the
// castling forms XBoard sends (O-O, the king's target square, the king onto
// its rook) and the O-O it reads back, and normal chess as before.
#include <gtest/gtest.h>

#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

// White mates at once by castling: the king stays on g1, the rook goes to f1.
const char* const MATE_BY_CASTLING = "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1";
// Both sides may castle both ways; the kings stand on g1 and g8.
const char* const BOTH_WAYS = "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1";

class Chess960 : public ::testing::Test {
 protected:
  void start(const char* protocol) {
    talvern_test::write_test_setup(folder_, "ht 2\ngui_features on\n");
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
    ASSERT_TRUE(engine_.send(protocol));
  }
  // The output of lines up to and including `until`.
  std::string upto(const std::string& lines, const std::string& until) {
    const size_t from = engine_.output().size() - engine_.unread().size();
    EXPECT_TRUE(engine_.write(lines));
    EXPECT_TRUE(engine_.wait_for(until)) << engine_.output().substr(from);
    return engine_.output().substr(from, engine_.output().size() - engine_.unread().size() - from);
  }
  std::string line_after(const std::string& lines, const std::string& head) {
    upto(lines, head);
    const size_t at = engine_.output().size() - engine_.unread().size();
    EXPECT_TRUE(engine_.wait_for("\n"));
    return engine_.output().substr(at, engine_.output().find('\n', at) - at);
  }
  TempFolder folder_;
  EngineProcess engine_;
};

TEST_F(Chess960, UciCastlesAsTheKingTakingItsRook) {
  start("uci");
  EXPECT_NE(upto("", "uciok\n").find("option name UCI_Chess960 type check default false\n"), std::string::npos);
  const std::string pos = std::string("position fen ") + MATE_BY_CASTLING + "\n";
  // Off, castling is the king's move to its target, as in normal chess.
  EXPECT_EQ(line_after(pos + "go depth 3\n", "bestmove ").substr(0, 4), "g1g1");
  EXPECT_EQ(line_after("setoption name UCI_Chess960 value true\n" + pos + "go depth 3\n", "bestmove ").substr(0, 4),
            "g1h1");
  // Both forms are read, and a king's step to the c-file stays a step.
  const std::string both = std::string("position fen ") + BOTH_WAYS + " moves ";
  EXPECT_EQ(line_after(both + "g1h1 g8h8\nd\n", "FEN: "), "1r3rk1/8/8/8/8/8/8/1R3RK1 w - - 2 1");
  EXPECT_EQ(line_after(both + "g1b1 g8g8\nd\n", "FEN: "), "1r3rk1/8/8/8/8/8/8/2KR3R w - - 2 1");
  EXPECT_EQ(line_after(both + "g1f1 g8b8\nd\n", "FEN: "), "2kr3r/8/8/8/8/8/8/1R3K1R w - - 2 1");
  EXPECT_NE(upto(both + "g1a1\nisready\n", "readyok\n").find("illegal move g1a1"), std::string::npos);
  EXPECT_EQ(line_after("go depth 1 searchmoves b1b2\n", "bestmove ").substr(0, 4), "b1b2");
}

TEST_F(Chess960, XboardPlaysFischerandom) {
  start("xboard");
  EXPECT_NE(upto("protover 2\n", "done=1\n").find(" variants=\"normal,fischerandom\" "), std::string::npos);
  const std::string setup = std::string("new\nvariant fischerandom\nsetboard ") + BOTH_WAYS + "\nforce\n";
  // O-O, the king to its target square and the king onto its rook are read.
  EXPECT_EQ(line_after(setup + "O-O\nO-O\nd\n", "FEN: "), "1r3rk1/8/8/8/8/8/8/1R3RK1 w - - 2 1");
  EXPECT_EQ(line_after(setup + "g1f1\nO-O-O\nd\n", "FEN: "), "2kr3r/8/8/8/8/8/8/1R3K1R w - - 2 1");
  EXPECT_EQ(line_after(setup + "g1c1\ng8g8\nd\n", "FEN: "), "1r3rk1/8/8/8/8/8/8/2KR3R w - - 2 1");
  EXPECT_EQ(line_after(setup + "g1h1\nd\n", "FEN: "), "1r4kr/8/8/8/8/8/8/1R3RK1 b hb - 1 1");
  EXPECT_EQ(line_after(setup + "g1f1\ng8f8\nO-O\n", "Illegal move"), ": O-O");
  // The engine's castling is O-O in the variant; new is normal chess again.
  const std::string mate = std::string("setboard ") + MATE_BY_CASTLING + "\nsd 3\ngo\n";
  EXPECT_EQ(line_after("new\nvariant fischerandom\n" + mate, "move "), "O-O");
  EXPECT_EQ(line_after("new\n" + mate, "move "), "Kg1-g1");
  // A castling field the men do not fit is refused with its reason.
  EXPECT_EQ(line_after("new\nvariant fischerandom\nsetboard 4k3/8/8/8/8/8/8/R3K3 w K - 0 1\n", "Error (bad position"),
            ": castling right K without its rook on the home rank): 4k3/8/8/8/8/8/8/R3K3 w K - ");
}

}  // namespace
