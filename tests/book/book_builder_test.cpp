// Counting games into records, scaling large counts, the bytes written, and
// the Polyglot key, moves and import.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "book/book_builder.h"
#include "book/book_writer.h"
#include "book/polyglot.h"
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
    EXPECT_EQ(problem.empty(), o == GAME_COUNTED || o == GAME_NO_RESULT) << problem;
  }
  std::vector<BookEntry> sections[2];
  builder.collect(sections);
  Counts out;
  for (int side = 0; side < 2; ++side)
    for (const BookEntry& e : sections[side]) {
      EXPECT_EQ(e.learn, 100);
      out[{side, e.key}] = {e.wins, e.losses, e.draws};
    }
  return out;
}

uint64_t fen_key_after(const char* fen, const std::vector<std::string>& moves) { return board_after(moves, fen)->hash_key; }

TEST(Builder, CountsEachGameFromTheSideThatMoved) {
  std::vector<int> outcomes;
  Counts all = build(FIXTURE_PGN, 24, 1, &outcomes);
  EXPECT_EQ(outcomes, (std::vector<int>{GAME_COUNTED, GAME_COUNTED, GAME_COUNTED, GAME_COUNTED, GAME_NO_RESULT,
                                        GAME_BAD_MOVE, GAME_COUNTED, GAME_COUNTED}));
  const char* pawn_fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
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
  EXPECT_EQ(kept, (Counts{{{0, key_after({"e2e4"})}, {1, 1, 1}}, {{1, key_after({"e2e4", "e7e5"})}, {0, 1, 1}}}));
  // One ply per game: the first moves only.
  Counts first = build(FIXTURE_PGN, 1, 1);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first[std::make_pair(0, key_after({"e2e4"}))], std::make_tuple(1, 1, 1));
}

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
  std::vector<BookEntry> sections[2] = {{entry(0x0102030405060708ull, 1, 2, 3, 100), entry(5, 0x1234, 0, 0)},
                                        {entry(~0ull, 0, 0, 1)}};
  std::string error;
  ASSERT_TRUE(write_book_file(folder.file("out.dat"), sections, error)) << error;
  EXPECT_FALSE(folder.exists("out.dat.tmp"));
  std::string bytes = folder.read("out.dat");
  ASSERT_EQ(bytes.size(), 8u + 3 * 16);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\2\0\0\0\1\0\0\0", 8));
  EXPECT_EQ(bytes.substr(8, 16), std::string("\5\0\0\0\0\0\0\0\x34\x12\0\0\0\0\x64\0", 16));
  EXPECT_EQ(bytes.substr(24, 16), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\1\0\2\0\3\0\x64\0", 16));
  EXPECT_EQ(bytes.substr(40, 8), std::string(8, '\xFF'));

  // A folder that does not exist: an error, and nothing left behind.
  EXPECT_FALSE(write_book_file(folder.file("none/out.dat"), sections, error));
  EXPECT_NE(error.find("none/out.dat.tmp: cannot be created"), std::string::npos) << error;
  EXPECT_FALSE(folder.exists("none"));
}

TEST(Polyglot, KeysMatchThePublishedValues) {
  struct Case {
    std::vector<std::string> moves;
    uint64_t key;
  } cases[] = {
      {{}, 0x463B96181691FC9Cull},
      {{"e2e4"}, 0x823C9B50FD114196ull},
      {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ull},
      {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ull},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ull},  // e5xf6 possible: the file counts
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ull},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ull},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ull},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ull},
  };
  for (const Case& c : cases) {
    auto s = board_after(c.moves);
    ASSERT_TRUE(s);
    EXPECT_EQ(polyglot_key(*s), c.key) << c.moves.size();
  }
}

TEST(Polyglot, MovesIncludingCastlingAsKingTakesRook) {
  auto s = board_after({}, "r3k2r/pP6/8/8/8/8/8/R3K2R w KQkq - 0 1");
  auto code = [](Square from, Square to, int promo = 0) {
    return uint16_t(file_of(to) | rank_of(to) << 3 | file_of(from) << 6 | rank_of(from) << 9 | promo << 12);
  };
  auto text = [&](uint16_t c) {
    Move m = polyglot_move(*s, c);
    char buf[16] = "none";
    if (m) move_to_text(m, buf);
    return std::string(buf);
  };
  EXPECT_EQ(text(code(E1, H1)), "Ke1-g1");
  EXPECT_EQ(text(code(E1, A1)), "Ke1-c1");
  EXPECT_EQ(text(code(B7, B8, 4)), "b7-b8=Q");
  EXPECT_EQ(text(code(B7, A8, 1)), "b7xa8=N");
  EXPECT_EQ(text(code(B7, B8)), "none");     // a promotion needs its piece
  EXPECT_EQ(text(code(B7, B8, 5)), "none");  // no such piece
  EXPECT_EQ(text(code(E1, E3)), "none");
  EXPECT_EQ(text(code(H1, H7)), "Rh1-h7");
}

TEST(Polyglot, ImportWalksLegalMovesAndMapsWeightsToPlayedCounts) {
  TempFolder folder;
  auto code = [](const char* m) {
    return uint16_t((m[2] - 'a') | (m[3] - '1') << 3 | (m[0] - 'a') << 6 | (m[1] - '1') << 9);
  };
  auto key = [](const std::vector<std::string>& moves) { return polyglot_key(*board_after(moves)); };
  std::vector<PolyglotEntry> entries = {
      {key({}), code("e2e4"), 40, 0},
      {key({}), code("d2d4"), 20, 0},
      {key({}), code("e2e5"), 9, 0},  // not legal: left out
      {key({"e2e4"}), code("e7e5"), 70000 & 0xFFFF, 0},
      {key({"e2e4"}), code("c7c5"), 0, 0},  // weight 0: kept, never played
      {key({"d2d4"}), code("g8f6"), 3, 0},
      {key({"e2e4", "e7e5"}), code("g1f3"), 12, 0},
      {key({"d2d4", "g8f6"}), code("g1f3"), 5, 0},
  };
  // Written out of key order: the reader sorts.
  std::string bytes;
  for (const PolyglotEntry& e : entries) {
    unsigned char raw[16];
    encode_polyglot_entry(e, raw);
    bytes.append(reinterpret_cast<char*>(raw), 16);
  }
  folder.write("book.bin", bytes);
  std::vector<PolyglotEntry> read;
  std::string error;
  ASSERT_TRUE(read_polyglot_book(folder.file("book.bin").c_str(), read, error)) << error;
  ASSERT_EQ(read.size(), entries.size());
  EXPECT_TRUE(std::is_sorted(read.begin(), read.end(), [](auto& a, auto& b) { return a.key < b.key; }));

  auto s = board_after({});
  std::vector<BookEntry> sections[2];
  ImportReport report;
  import_polyglot(*s, read, 0, sections, report);
  EXPECT_EQ(report.moves_taken, 7);
  EXPECT_EQ(report.moves_refused, 1);
  Counts got;
  for (int side = 0; side < 2; ++side)
    for (const BookEntry& e : sections[side]) got[{side, e.key}] = {e.wins, e.losses, e.draws};
  EXPECT_EQ(got, (Counts{
                     {{0, key_after({"e2e4"})}, {40, 0, 0}},
                     {{0, key_after({"d2d4"})}, {20, 0, 0}},
                     {{1, key_after({"e2e4", "e7e5"})}, {70000 & 0xFFFF, 0, 0}},
                     {{1, key_after({"e2e4", "c7c5"})}, {0, 0, 0}},
                     {{1, key_after({"d2d4", "g8f6"})}, {3, 0, 0}},
                     {{0, key_after({"e2e4", "e7e5", "g1f3"})}, {12, 0, 0}},
                     {{0, key_after({"d2d4", "g8f6", "g1f3"})}, {5, 0, 0}},
                 }));
  // Two plies deep only.
  import_polyglot(*s, read, 2, sections, report);
  EXPECT_EQ(sections[0].size() + sections[1].size(), 5u);

  folder.write("short.bin", bytes.substr(0, 40));
  EXPECT_FALSE(read_polyglot_book(folder.file("short.bin").c_str(), read, error));
  EXPECT_NE(error.find("40 bytes, not a whole number of 16-byte Polyglot entries"), std::string::npos) << error;
  EXPECT_FALSE(read_polyglot_book(folder.file("missing.bin").c_str(), read, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

}  // namespace
