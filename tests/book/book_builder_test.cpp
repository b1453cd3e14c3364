// Counting games into records, scaling large counts, and the bytes written.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "book/book_builder.h"
#include "book/book_writer.h"
#include "book_fixture.h"

using namespace book_test;
using talvern_test::TempFolder;

namespace {

// Eight games: four plain ones, one without a result, one with an illegal
// move, one from a FEN tag, one that comes back to its first position.
const char* const FIXTURE_PGN =
    "[Result \"1-0\"]\n1. e4 e5 2. Nf3 1-0\n\n"
    "[Result \"0-1\"]\n1. e4 c5 0-1\n\n"
    "[Result \"1/2-1/2\"]\n1. e4 e5 1/2-1/2\n\n"
    "[Result \"1-0\"]\n1. d4 d5 1-0\n\n"
    "[Result \"*\"]\n1. e4 e5 2. Nf3 Nc6 *\n\n"
    "[Result \"1-0\"]\n1. e4 e5 2. Ke3 Nc6 1-0\n\n"
    "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[Result \"1-0\"]\n1. e4 Kd7 1-0\n\n"
    "[Result \"0-1\"]\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 0-1\n";

using Counts = std::map<std::pair<int, uint64_t>, std::tuple<int, int, int>>;

// Runs every game of the PGN text through one BookBuilder and one reused board, then flattens both
// sections into a map from side and key to (wins, losses, draws). Outcomes, when asked for, are in
// the order of the games.
Counts build(const std::string& pgn, int max_ply, int min_games, std::vector<int>* outcomes = nullptr) {
  BookBuilder builder(max_ply, min_games);
  auto s = board_after({});
  PgnReader reader;
  reader.open_text(pgn);
  PgnGame game;
  std::string problem;
  while (reader.next_game(game)) {
    GameOutcome o = builder.add_game(*s, game, problem);
    if (outcomes) outcomes->push_back(o);
    // A problem text must come with a rejected game and with no other. Since the string is reused,
    // this also fails if the text of a bad game is still there after the next good one.
    EXPECT_EQ(problem.empty(), o == GAME_COUNTED || o == GAME_NO_RESULT) << problem;
  }
  std::vector<BookEntry> sections[2];
  builder.collect(sections);
  Counts out;
  for (int side = 0; side < 2; ++side)
    for (const BookEntry& e : sections[side]) {
      // Counts has no place for learn, so its starting value of 100 is checked here.
      EXPECT_EQ(e.learn, 100);
      out[{side, e.key}] = {e.wins, e.losses, e.draws};
    }
  return out;
}

// The moves must be legal from this FEN, because board_after returns null otherwise.
uint64_t fen_key_after(const char* fen, const std::vector<std::string>& moves) { return board_after(moves, fen)->hash_key; }

TEST(Builder, CountsEachGameFromTheSideThatMoved) {
  std::vector<int> outcomes;
  Counts all = build(FIXTURE_PGN, 24, 1, &outcomes);
  EXPECT_EQ(outcomes, (std::vector<int>{GAME_COUNTED, GAME_COUNTED, GAME_COUNTED, GAME_COUNTED, GAME_NO_RESULT,
                                        GAME_BAD_MOVE, GAME_COUNTED, GAME_COUNTED}));
  const char* pawn_fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  // Side 0 holds positions reached by a White move, side 1 those reached by a Black move, and
  // results are seen from the mover. After 1. e4 e5 Black has {0, 1, 1}: a loss in game 1 and a
  // draw in game 3. Games 5 and 6 also pass through it but add nothing, one for lack of a result,
  // the other for its illegal king move. The last entry is the start position, reached again by
  // Black's 2... Ng8 in a game Black won.
  Counts expected = {
      {{0, key_after({"e2e4"})}, {1, 1, 1}},
      {{1, key_after({"e2e4", "e7e5"})}, {0, 1, 1}},
      {{0, key_after({"e2e4", "e7e5", "g1f3"})}, {1, 0, 0}},
      {{1, key_after({"e2e4", "c7c5"})}, {1, 0, 0}},
      {{0, key_after({"d2d4"})}, {1, 0, 0}},
      {{1, key_after({"d2d4", "d7d5"})}, {0, 1, 0}},
      {{0, fen_key_after(pawn_fen, {"e2e4"})}, {1, 0, 0}},
      {{1, fen_key_after(pawn_fen, {"e2e4", "e8d7"})}, {0, 1, 0}},
      // Nf3 is reached twice in the last game and counted once.
      {{0, key_after({"g1f3"})}, {0, 1, 0}},
      {{1, key_after({"g1f3", "g8f6"})}, {1, 0, 0}},
      {{0, key_after({"g1f3", "g8f6", "f3g1"})}, {0, 1, 0}},
      {{1, key_after({})}, {1, 0, 0}},
  };
  EXPECT_EQ(all, expected);

  // Two games at least: only the positions after 1. e4 and 1. e4 e5.
  Counts kept = build(FIXTURE_PGN, 24, 2);
  // The repeated Nf3 of the last game does not help it past the limit, as it counts as one game.
  EXPECT_EQ(kept, (Counts{{{0, key_after({"e2e4"})}, {1, 1, 1}}, {{1, key_after({"e2e4", "e7e5"})}, {0, 1, 1}}}));
  // One ply per game: the first moves only.
  Counts first = build(FIXTURE_PGN, 1, 1);
  // The four are e4, d4 and Nf3 from the start position, and e4 from the FEN position, which has a
  // key of its own. The size is checked before the lookup below, because operator[] would add a
  // missing key.
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first[std::make_pair(0, key_after({"e2e4"}))], std::make_tuple(1, 1, 1));
}

// The first FEN has no kings; in the second Black is to move while the rook already attacks the
// white king. In the third game both the c3 and the g1 knight reach e2, and in the fourth no white
// knight reaches d5. Those two fail only at ply 5, yet their four legal plies must leave no
// position behind, even with a minimum of one game.
TEST(Builder, BadGamesAreReportedAndCountNothing) {
  BookBuilder builder(24, 1);
  auto s = board_after({});
  PgnReader reader;
  reader.open_text(
      "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n[Result \"1-0\"]\n1. e4 1-0\n"
      "[FEN \"4k3/8/8/8/8/8/8/r3K3 b - - 0 1\"]\n[Result \"1-0\"]\n1. Kd7 1-0\n"
      "[Result \"1-0\"]\n1. e4 e5 2. Nc3 Nc6 3. Ne2 1-0\n"
      "[Result \"1-0\"]\n1. e4 e5 2. Nf3 Nf6 3. Nd5 1-0\n");
  PgnGame game;
  std::string problem;
  std::vector<std::string> problems;
  while (reader.next_game(game)) {
    EXPECT_NE(builder.add_game(*s, game, problem), GAME_COUNTED);
    problems.push_back(problem);
  }
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "FEN tag is not a playable position: 8/8/8/8/8/8/8/8 w - - 0 1",
                          "FEN tag is not a playable position: 4k3/8/8/8/8/8/8/r3K3 b - - 0 1",
                          "ambiguous move Ne2 at ply 5",
                          "illegal move Nd5 at ply 5",
                      }));
  EXPECT_EQ(builder.positions(), 0u);
}

// Counts must fit 16 bits. When the largest exceeds 65535 it becomes 65535 and the others shrink
// by the same factor, which keeps their proportions: for 1000000, 500000 and 250000 the last two
// become 32767.5 and 16383.75, rounded to 32768 and 16384. Counts that already fit stay as they
// are.
TEST(Writer, ScalesLargeCountsTogether) {
  struct Case {
    uint64_t w, l, d;
    int ew, el, ed;
  } cases[] = {
      {65535, 1, 0, 65535, 1, 0},
      {131070, 65535, 2, 65535, 32768, 1},  // halved, rounded
      {1000000, 500000, 250000, 65535, 32768, 16384},
      {0, 0, 70000, 0, 0, 65535},
  };
  for (const Case& c : cases) {
    BookEntry e = scaled_book_entry(42, c.w, c.l, c.d, 7);
    EXPECT_EQ(std::make_tuple(int(e.wins), int(e.losses), int(e.draws)), std::make_tuple(c.ew, c.el, c.ed)) << c.w;
    EXPECT_EQ(e.key, 42u);
    EXPECT_EQ(e.learn, 7);
  }
}

TEST(Writer, WritesSortedLittleEndianSectionsAtomically) {
  TempFolder folder;
  // The larger key stands first on purpose, so that the writer has to do the sorting.
  std::vector<BookEntry> sections[2] = {{entry(0x0102030405060708ull, 1, 2, 3, 100), entry(5, 0x1234, 0, 0)},
                                        {entry(~0ull, 0, 0, 1)}};
  std::string error;
  ASSERT_TRUE(write_book_file(folder.file("out.dat"), sections, error)) << error;
  EXPECT_FALSE(folder.exists("out.dat.tmp"));
  std::string bytes = folder.read("out.dat");
  // The header is two 4-byte record counts, here 2 and 1. Each record takes 16 bytes: the key in
  // 8, then wins, losses, draws and learn in 2 each.
  ASSERT_EQ(bytes.size(), 8u + 3 * 16);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\2\0\0\0\1\0\0\0", 8));
  // Key 5 now comes first; 0x1234 is stored as 34 12 and the default learn of 100 as 64 00. The
  // string lengths are given because the bytes contain zeros.
  EXPECT_EQ(bytes.substr(8, 16), std::string("\5\0\0\0\0\0\0\0\x34\x12\0\0\0\0\x64\0", 16));
  EXPECT_EQ(bytes.substr(24, 16), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\1\0\2\0\3\0\x64\0", 16));
  // The second section follows without a gap, at 8 + 2 * 16 = 40.
  EXPECT_EQ(bytes.substr(40, 8), std::string(8, '\xFF'));

  // A folder that does not exist: an error, and nothing left behind.
  EXPECT_FALSE(write_book_file(folder.file("none/out.dat"), sections, error));
  EXPECT_NE(error.find("none/out.dat.tmp: cannot be created"), std::string::npos) << error;
  EXPECT_FALSE(folder.exists("none"));
}

}  // namespace
