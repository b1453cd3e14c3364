// The Polyglot key, its move codes, reading a .bin file and the import.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "book/polyglot.h"
#include "book/polyglot_import.h"
#include "book_fixture.h"

using namespace book_test;
using talvern_test::TempFolder;

namespace {

using Counts = std::map<std::pair<int, uint64_t>, std::tuple<int, int, int>>;

TEST(Polyglot, KeysMatchThePublishedValues) {
  // The later cases change more than the pieces: the king moves and a1a3 give up castling rights,
  // and c2c4 lands beside the pawn on b4, so the en passant file enters the key.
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
  // The pawn on b7 can push to b8 or take the rook on a8, and the squares between White's king and
  // both rooks are empty.
  auto s = board_after({}, "r3k2r/pP6/8/8/8/8/8/R3K2R w KQkq - 0 1");
  auto code = [](Square from, Square to, int promo = 0) {
    // Three bits each, from the lowest: target file, target rank, origin file, origin rank, then
    // the promotion piece, where the cases below use 1 for a knight and 4 for a queen.
    return uint16_t(file_of(to) | rank_of(to) << 3 | file_of(from) << 6 | rank_of(from) << 9 | promo << 12);
  };
  auto text = [&](uint16_t c) {
    Move m = polyglot_move(*s, c);
    // The buffer keeps "none" when polyglot_move returns 0, its answer for a code that fits no
    // legal move.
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
  // A rook leaving h1 is an ordinary move; only the king's move onto its own rook means castling.
  EXPECT_EQ(text(code(H1, H7)), "Rh1-h7");
}

TEST(Polyglot, ImportWalksLegalMovesAndMapsWeightsToPlayedCounts) {
  TempFolder folder;
  auto code = [](const char* m) {
    // The same packing from text, without a promotion. For "e2e4" it gives 4 + (3 << 3) + (4 << 6)
    // + (1 << 9) = 796.
    return uint16_t((m[2] - 'a') | (m[3] - '1') << 3 | (m[0] - 'a') << 6 | (m[1] - '1') << 9);
  };
  auto key = [](const std::vector<std::string>& moves) { return polyglot_key(*board_after(moves)); };
  // Each entry holds the Polyglot key of the position before its move. The weight is a 16-bit
  // field, so 70000 is cut to 4464 here and in the expected counts below.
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
  // Depth 0 sets no limit: the moves at the third ply are imported too. Seven of the eight entries
  // are legal and taken, even the one with weight 0.
  import_polyglot(*s, read, 0, sections, report);
  EXPECT_EQ(report.moves_taken, 7);
  EXPECT_EQ(report.moves_refused, 1);
  Counts got;
  // Section 0 holds White's moves and section 1 Black's. Their records use the engine's own key of
  // the position after the move, so the expected keys come from key_after and not from the
  // Polyglot key. The weight lands in the wins, with losses and draws at 0.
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
  // The five are e4 and d4 with the replies e5, c5 and Nf6; both Nf3 moves lie one ply deeper. The
  // sections still held seven records from the first import, so the count also shows that an
  // import replaces what it finds.
  EXPECT_EQ(sections[0].size() + sections[1].size(), 5u);

  // 40 bytes are two whole entries and half of a third, which has to refuse the file as a whole.
  folder.write("short.bin", bytes.substr(0, 40));
  EXPECT_FALSE(read_polyglot_book(folder.file("short.bin").c_str(), read, error));
  EXPECT_NE(error.find("40 bytes, not a whole number of 16-byte Polyglot entries"), std::string::npos) << error;
  EXPECT_FALSE(read_polyglot_book(folder.file("missing.bin").c_str(), read, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

}  // namespace
