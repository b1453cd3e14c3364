// The book as the engine reads it: lookup by binary search in the section of
// the side that moved, the weighted choice and its printed table, and the
// checks that refuse a damaged file.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "book/opening_book.h"
#include "book_fixture.h"

using namespace book_test;
using talvern_test::TempFolder;

namespace {

class BookFile : public ::testing::Test {
 protected:
  void TearDown() override { close_book(book_); }
  // Writes the bytes as a book and opens it; the open result.
  BookOpenResult open(const std::string& bytes) {
    folder_.write("book.dat", bytes);
    return open_book(book_, folder_.file("book.dat").c_str(), problem_);
  }
  void open_sections(const std::vector<BookEntry>& white, const std::vector<BookEntry>& black) {
    ASSERT_EQ(open(book_bytes(white, black)), BOOK_OPENED) << problem_;
  }
  // The table shown for the board, and the move chosen with a given seed.
  Move choose(Position& s, uint32_t seed = 1) {
    printed().clear();
    BookRandom random;
    random.seed(seed);
    MoveList legal;
    s.gen_legal_moves(legal);
    return choose_book_move(s, legal.moves, legal.count, book_, random, catch_output);
  }
  static std::string text(Move m) {
    char buf[16];
    move_to_text(m, buf);
    return buf;
  }

  TempFolder folder_;
  OpeningBook book_;
  std::string problem_;
};

TEST_F(BookFile, BinarySearchFindsEveryRecordOfItsOwnSectionOnly) {
  // The high-bit key sorts last as an unsigned number; a signed comparison
  // would lose it.
  const std::vector<uint64_t> white = {1, 5, 9, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, ~0ull};
  const std::vector<uint64_t> black = {2, 5, 0x8000000000000001ull};
  std::vector<BookEntry> w, b;
  for (size_t i = 0; i < white.size(); ++i) w.push_back(entry(white[i], int(i) + 1, 0, 0));
  for (size_t i = 0; i < black.size(); ++i) b.push_back(entry(black[i], 0, int(i) + 1, 0));
  open_sections(w, b);
  EXPECT_EQ(book_.white_count, 6);
  EXPECT_EQ(book_.black_count, 3);

  BookEntry e;
  for (size_t i = 0; i < white.size(); ++i) {
    ASSERT_TRUE(find_book_entry(book_, 0, white[i], e)) << i;
    EXPECT_EQ(e.wins, i + 1);
  }
  for (size_t i = 0; i < black.size(); ++i) {
    ASSERT_TRUE(find_book_entry(book_, 1, black[i], e)) << i;
    EXPECT_EQ(e.losses, i + 1);
  }
  // Key 5 is in both sections, each with its own counts.
  ASSERT_TRUE(find_book_entry(book_, 0, 5, e));
  EXPECT_EQ(e.wins, 2);
  ASSERT_TRUE(find_book_entry(book_, 1, 5, e));
  EXPECT_EQ(e.losses, 2);
  for (uint64_t missing : {0ull, 3ull, 10ull, 0x8000000000000001ull, ~0ull - 1}) EXPECT_FALSE(find_book_entry(book_, 0, missing, e)) << missing;
  for (uint64_t missing : {0ull, 1ull, 9ull, ~0ull}) EXPECT_FALSE(find_book_entry(book_, 1, missing, e)) << missing;
  EXPECT_FALSE(find_book_entry(book_, 2, 1, e));
}

TEST_F(BookFile, EmptySectionsFindNothing) {
  open_sections({entry(7, 1, 0, 0), entry(8, 1, 0, 0)}, {});
  BookEntry e;
  EXPECT_TRUE(find_book_entry(book_, 0, 8, e));
  for (uint64_t key : {0ull, 7ull, 8ull, ~0ull}) EXPECT_FALSE(find_book_entry(book_, 1, key, e));
  close_book(book_);
  open_sections({}, {});
  EXPECT_FALSE(find_book_entry(book_, 0, 7, e));
  EXPECT_FALSE(find_book_entry(book_, 1, 7, e));
}

TEST_F(BookFile, TableIsPrintedByteForByteAndTheBestMoveChosen) {
  open_sections({entry(key_after({"e2e4"}), 30, 10, 20),
                 entry(key_after({"d2d4"}), 20, 10, 10),
                 entry(key_after({"g1f3"}), 10, 0, 0, 0),    // learn 0: listed, never chosen
                 entry(key_after({"c2c4"}), 0, 0, 0)},       // no games: played 0, never chosen
                {entry(key_after({"e2e4", "e7e5"}), 5, 5, 5)});  // Black's section is not asked
  auto s = board_after({});
  const uint64_t key = s->hash_key;
  // total 110; e4 scores 66 and gets 100 * 60 * 66 / 11000 = 36, d4 scores 62
  // and gets 22, too far behind for the random term of 0 to 5.
  const std::string table =
      "  Move   Played     +        -        =     Learn  Sortv\n"
      " e2-e4       60   50.00%   16.67%   33.33%    100     36\n"
      " d2-d4       40   50.00%   25.00%   25.00%    100     22\n"
      "Ng1-f3       10  100.00%    0.00%    0.00%      0      0\n"
      " c2-c4        0    0.00%    0.00%    0.00%    100      0\n";
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    EXPECT_EQ(text(choose(*s, seed)), "e2-e4");
    EXPECT_EQ(printed(), table);
  }
  EXPECT_EQ(s->hash_key, key);
  EXPECT_EQ(s->hply, 0);

  // show_book prints the same table for the position.
  printed().clear();
  BookRandom random;
  show_book(*s, book_, random, catch_output);
  EXPECT_EQ(printed(), table);
}

TEST_F(BookFile, EqualSortvIsDecidedByTheRandomTerm) {
  open_sections({entry(key_after({"e2e4"}), 10, 0, 10), entry(key_after({"d2d4"}), 10, 0, 10)}, {});
  auto s = board_after({});
  std::set<std::string> chosen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Move m = choose(*s, seed);
    // Both have sortv 37; the first listed draws first and keeps the move
    // unless the second's draw gives a larger sum.
    BookRandom replay;
    replay.seed(seed);
    int first = 37 + 5 * replay.next() / 32767;
    int second = 37 + 5 * replay.next() / 32767;
    const std::string first_listed = printed().substr(printed().find('\n') + 1, 6);
    std::string expected = second > first ? (first_listed == " e2-e4" ? "d2-d4" : "e2-e4")
                                          : (first_listed == " e2-e4" ? "e2-e4" : "d2-d4");
    EXPECT_EQ(text(m), expected) << seed;
    chosen.insert(text(m));
  }
  EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(BookFile, NothingToChooseReturnsNoMove) {
  // Only learn 0 and all-zero records: listed, nothing chosen.
  open_sections({entry(key_after({"e2e4"}), 3, 1, 1, 0), entry(key_after({"d2d4"}), 0, 0, 0)}, {});
  auto s = board_after({});
  EXPECT_EQ(choose(*s), 0u);
  EXPECT_NE(printed().find(" e2-e4        5"), std::string::npos) << printed();
  EXPECT_NE(printed().find(" d2-d4        0    0.00%"), std::string::npos) << printed();

  // No move of the position in the book: nothing printed.
  auto black_to_move = board_after({"a2a3"});
  EXPECT_EQ(choose(*black_to_move), 0u);
  EXPECT_EQ(printed(), "");
}

// The book knows positions, not starts: a Chess960 start has no book moves,
// the standard start written with rook files is the standard start, and a
// Chess960 castling that reaches a book position is found as the legal move
// of its own start, encoded by its own rules.
TEST_F(BookFile, Chess960StartsFindOnlyWhatTheyReach) {
  const char* castled = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  auto standard = board_after({"e1g1"}, castled);
  ASSERT_TRUE(standard);
  open_sections({entry(key_after({"e2e4"}), 30, 10, 20), entry(standard->hash_key, 5, 0, 0)}, {});
  auto shredder = board_after({}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
  EXPECT_EQ(text(choose(*shredder)), "e2-e4");
  auto start960 = board_after({}, "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1");
  EXPECT_EQ(choose(*start960), 0u);
  EXPECT_EQ(printed(), "");

  // King f1 and rook g1 castle into the standard castled position.
  auto s = board_after({}, "r3k2r/8/8/8/8/8/8/R4KR1 w GAkq - 0 1");
  const Move m = choose(*s);
  EXPECT_EQ(m, s->castle_rules[0].move);
  EXPECT_EQ(text(m), "Kf1-g1");
  EXPECT_TRUE(s->leaves_king_safe(m) && s->is_pseudo_legal(m));
  s->do_move(m);
  EXPECT_EQ(s->hash_key, standard->hash_key);
  EXPECT_EQ(s->fen_text(), standard->fen_text());
}

TEST_F(BookFile, AMoveThatRepeatsAPositionIsNeverLookedUp) {
  open_sections({entry(key_after({"g1f3"}), 50, 0, 0), entry(key_after({"e2e4"}), 1, 0, 0)}, {});
  auto s = board_after({"g1f3", "g8f6", "f3g1", "f6g8"});
  ASSERT_TRUE(s);
  // Nf3 again would repeat the position after the first Nf3.
  EXPECT_EQ(text(choose(*s)), "e2-e4");
  EXPECT_EQ(printed().find("Ng1-f3"), std::string::npos) << printed();
  EXPECT_EQ(s->hply, 4);
  // Without the repetition Nf3 wins by far.
  auto fresh = board_after({});
  EXPECT_EQ(text(choose(*fresh)), "Ng1-f3");
}

TEST_F(BookFile, DamagedFilesAreRefusedWithTheirReason) {
  auto header = [](int32_t w, int32_t b) {
    std::string h(BOOK_HEADER_BYTES, '\0');
    encode_book_header(w, b, reinterpret_cast<unsigned char*>(h.data()));
    return h;
  };
  const std::string record = book_bytes({entry(1, 1, 0, 0)}, {}).substr(BOOK_HEADER_BYTES);
  const std::string high = book_bytes({entry(9, 1, 0, 0)}, {}).substr(BOOK_HEADER_BYTES);
  struct Case {
    std::string bytes, reason;
  } cases[] = {
      {"", "0 bytes, shorter than its 8-byte header"},
      {std::string("\1\0\0\0\0", 5), "5 bytes, shorter than its 8-byte header"},
      {header(-1, 0), "negative record count (-1 for White's moves, 0 for Black's)"},
      {header(1, -2) + record, "negative record count (1 for White's moves, -2 for Black's)"},
      {header(3, 0) + record, "its header counts 3 + 0 records, 56 bytes, but the file has 24 bytes"},
      {header(0, 0) + record, "its header counts 0 + 0 records, 8 bytes, but the file has 24 bytes"},
      {header(0x7FFFFFFF, 0x7FFFFFFF) + record,
       "its header counts 2147483647 + 2147483647 records, 68719476712 bytes, but the file has 24 bytes"},
      {header(2, 0) + high + record, "the records of White's moves are not sorted (record 1)"},
      {header(1, 2) + record + high + record, "the records of Black's moves are not sorted (record 2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(open(c.bytes), BOOK_DAMAGED) << c.reason;
    EXPECT_EQ(problem_, c.reason);
    EXPECT_FALSE(book_.is_open());
    BookEntry e;
    EXPECT_FALSE(find_book_entry(book_, 0, 1, e));
  }
  // Each section is sorted on its own: a White key above Black's first is fine.
  EXPECT_EQ(open(header(1, 1) + high + record), BOOK_OPENED) << problem_;
  EXPECT_EQ(open_book(book_, folder_.file("none.dat").c_str(), problem_), BOOK_MISSING);
  EXPECT_FALSE(book_.is_open());
}

}  // namespace
