// Moves typed into the game, take-backs and the move and record listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "driver/engine_process.h"

namespace {

using talvern_test::run_script;
using talvern_test::TempFolder;

class GameMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("talvern.ini", "personality test\n");
    folder_.write("personality/test.per", "check_ext 8\n");
  }
  // Output of a script run in force mode, without the start-up line and Bye Bye.
  std::string run(const std::string& script) {
    std::string out = run_script(folder_.path(), "force\n" + script + "quit\n");
    EXPECT_EQ(out.substr(out.size() - 8), "Bye Bye\n");
    return out.substr(1, out.size() - 9);
  }
  TempFolder folder_;
};

std::string board(const char* rows) {
  std::string text = "\n";
  for (int r = 0; r < 8; ++r) text += "\t" + std::string(rows + 8 * r, 8) + "\n";
  return text;
}

TEST_F(GameMoves, TypedMovesInEitherCaseAndIllegalOnes) {
  EXPECT_EQ(run("e2e4\nE7E5\ne1g1 e4e5 Ng1f3 e2-e4 e2e4\nd\n"),
            "Error (unknown command): e1g1\nError (unknown command): e4e5\n"
            "Error (unknown command): Ng1f3\nError (unknown command): e2-e4\n"
            "Error (unknown command): e2e4\n" +
                board("rnbqkbnr" "pppp_ppp" "________" "____p___"
                      "____P___" "________" "PPPP_PPP" "RNBQKBNR"));
}

TEST_F(GameMoves, PromotionCastlingHistoryAndUndo) {
  std::string out = run(
      "setboard 4k3/1P6/8/8/8/8/8/R3K2R w KQ - 0 1\nb7b8\nb7b8Q\ne8d7\ne1g1\nd\nhistory\n"
      "undo\nd\nundo\nundo\nundo\nundo\nhistory\n");
  std::string after_castling = board("_Q______" "___k____" "________" "________"
                                     "________" "________" "________" "R____RK_");
  std::string before_castling = board("_Q______" "___k____" "________" "________"
                                      "________" "________" "________" "R___K__R");
  std::regex expected(
      "Error \\(unknown command\\): b7b8\n" + after_castling +
      "0\\. b7 b8 P _ Q ep = 0 cst=0 CST 3 a1 FIF 0 hkey 0x[0-9a-f]+\n"
      "1\\. e8 d7 k _ _ ep = 0 cst=0 CST 3 a1 FIF 0 hkey 0x[0-9a-f]+\n"
      "2\\. e1 g1 K _ _ ep = 0 cst=536870912 CST 3 a1 FIF 1 hkey 0x[0-9a-f]+\n" +
      before_castling);
  EXPECT_TRUE(std::regex_match(out, expected)) << out;
}

TEST_F(GameMoves, EnPassantIsTypedAsThePawnMove) {
  std::string out = run("setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2\ne5d6\nhistory\n");
  EXPECT_TRUE(std::regex_match(out, std::regex("0\\. e5 d6 P p _ ep = 268435456 cst=0 CST 0 d6 FIF 0 "
                                               "hkey 0x[0-9a-f]+\n")))
      << out;
}

TEST_F(GameMoves, MovesListsLegalMovesOnlyAndNothingInMateOrStalemate) {
  EXPECT_EQ(run("setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\nmoves\n"
                "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\nmoves\n"),
            "");
  // A pinned knight has no move; the king may not step into check.
  std::string out = run("setboard 4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1\nmoves\n");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(out.substr(at, end - at));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"e1 d1 K _ _ ep = 0 cst=0", "e1 d2 K _ _ ep = 0 cst=0",
                                             "e1 f1 K _ _ ep = 0 cst=0", "e1 f2 K _ _ ep = 0 cst=0"}));
  out = run("moves\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20);
}

TEST_F(GameMoves, TypedMovesThatEndTheGameGetTheResultLine) {
  EXPECT_EQ(run("setboard 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1\nb1b8\n"), "1-0 {White mates}\n");
  EXPECT_EQ(run("setboard 7k/8/6K1/5Q2/8/8/8/8 w - - 0 1\nf5f7\n"), "1/2-1/2 {Stalemate}\n");
  EXPECT_EQ(run("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1\nf6g8\n"), "1/2-1/2 {Draw by repetition}\n");
}

TEST_F(GameMoves, HistoryIsEmptyAfterASetUp) {
  EXPECT_EQ(run("e2e4\nnew\nforce\nhistory\ne2e4\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nhistory\n"), "");
}

// A game far longer than the board's own history: the draw claims go on at
// every ply, the record lists every ply, the engine finds a move, and
// take-backs run to the start.
TEST_F(GameMoves, ALongGameIsPlayedListedAndTakenBack) {
  std::string script = "force\n";
  for (int i = 0; i < 1100; ++i) script += "g1f3 g8f6 f3g1 f6g8\n";
  script += "history\nresult *\nsd 2\ngo\n";
  talvern_test::EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  ASSERT_TRUE(engine.write(script));
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000)) << engine.unread();
  std::string undo = "force\n";
  for (int i = 0; i < 4402; ++i) undo += "undo\n";
  ASSERT_TRUE(engine.write(undo + "d\nhistory\nquit\n"));
  EXPECT_EQ(engine.wait_exit(), 0);
  const std::string out = engine.output();
  // The third time a position stands on the board is the eighth ply; from
  // there on every ply repeats one.
  size_t claims = 0;
  for (size_t at = 0; (at = out.find("{Draw by repetition}", at)) != std::string::npos; ++at) ++claims;
  EXPECT_EQ(claims, 4400u - 7u);
  EXPECT_NE(out.find("\n4399. "), std::string::npos);
  EXPECT_EQ(out.find("\n4400. "), std::string::npos);
  EXPECT_TRUE(std::regex_search(out, std::regex("\nmove [KQRBN]?[a-h][1-8][-x][a-h][1-8]\n")));
  EXPECT_EQ(out.find("Error"), std::string::npos);
  // The take-backs end at the start position with an empty record.
  const std::string start =
      board("rnbqkbnrpppppppp________________________________PPPPPPPPRNBQKBNR") + "Bye Bye\n";
  ASSERT_GE(out.size(), start.size());
  EXPECT_EQ(out.substr(out.size() - start.size()), start);
}

}  // namespace
