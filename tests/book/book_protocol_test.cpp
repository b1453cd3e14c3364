// The engine with a book.dat beside its talvern.ini: book moves at once and
// without thinking while the book knows the position, a search after that,
// `book off`, the ply window, and a damaged file.
#include <gtest/gtest.h>

#include <regex>

#include "book_fixture.h"

using namespace book_test;
using talvern_test::EngineProcess;
using talvern_test::TempFolder;

namespace {

const std::regex THINKING_LINE("(^|\n)[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ ");
const char* const TABLE_HEADER = "  Move   Played     +        -        =     Learn  Sortv\n";

class BookGame : public ::testing::Test {
 protected:
  // Starts the engine on a folder with the given book.dat bytes.
  void start(const std::string& book) {
    talvern_test::write_test_setup(folder_, "sd 2\n");
    folder_.write("book.dat", book);
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
  }
  std::string exchange(const std::string& lines) { return engine_.exchange(lines); }
  static bool searched(const std::string& out) {
    return std::regex_search(out, THINKING_LINE) || out.find("nodes = ") != std::string::npos;
  }

  TempFolder folder_;
  EngineProcess engine_;
};

// 1. e4 e5 2. Nf3 Nc6 for Black, and 1. d4 after 1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5.
std::string fixture_book() {
  return book_bytes({entry(key_after({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "d2d4"}), 4, 0, 0)},
                    {entry(key_after({"e2e4", "e7e5"}), 3, 1, 1), entry(key_after({"e2e4", "c7c5"}), 1, 2, 1, 0),
                     entry(key_after({"e2e4", "e7e5", "g1f3", "b8c6"}), 2, 0, 0)});
}

TEST_F(BookGame, BookMovesComeAtOnceThenTheEngineSearches) {
  start(fixture_book());
  exchange("");
  std::string out = exchange("new\ne2e4\n");
  EXPECT_EQ(out,
            std::string(TABLE_HEADER) +
                " e7-e5        5   60.00%   20.00%   20.00%    100     38\n"
                " c7-c5        4   25.00%   50.00%   25.00%      0      0\n"
                "move e7-e5\n");
  out = exchange("g1f3\n");
  EXPECT_NE(out.find("move Nb8-c6\n"), std::string::npos) << out;
  EXPECT_FALSE(searched(out)) << out;
  // Out of the book: a normal search with its thinking lines.
  out = exchange("f1b5\n");
  EXPECT_TRUE(searched(out)) << out;
  EXPECT_EQ(out.find(TABLE_HEADER), std::string::npos) << out;
  EXPECT_NE(out.find("move "), std::string::npos) << out;

  // `book` alone shows the table of the game position without playing.
  out = exchange("new\nforce\ne2e4\nbook\n");
  EXPECT_EQ(out, std::string(TABLE_HEADER) +
                     " e7-e5        5   60.00%   20.00%   20.00%    100     38\n"
                     " c7-c5        4   25.00%   50.00%   25.00%      0      0\n");
}

TEST_F(BookGame, BookOffSearchesAndOnUsesTheBookAgain) {
  start(fixture_book());
  exchange("");
  std::string out = exchange("new\nbook off\ne2e4\n");
  EXPECT_TRUE(searched(out)) << out;
  EXPECT_EQ(out.find(TABLE_HEADER), std::string::npos) << out;
  out = exchange("new\nbook on\ne2e4\n");
  EXPECT_FALSE(searched(out)) << out;
  EXPECT_NE(out.find("move e7-e5\n"), std::string::npos) << out;
  // Any other word after `book` is taken and changes nothing.
  out = exchange("new\nbook maybe\ne2e4\n");
  EXPECT_NE(out.find("move e7-e5\n"), std::string::npos) << out;
}

TEST_F(BookGame, TheBookIsAskedOnlySixPliesBeyondTheLastSetUp) {
  start(fixture_book());
  exchange("");
  // Six plies after `new`: the book still answers 4. d4.
  std::string out = exchange("new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\ngo\n");
  EXPECT_NE(out.find("move d2-d4\n"), std::string::npos) << out;
  EXPECT_FALSE(searched(out)) << out;
  // The same position in eight plies (the bishops go round): not asked.
  out = exchange("new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1e2\nf8e7\ne2c4\ne7c5\nbook\n");
  EXPECT_NE(out.find(" d2-d4        4"), std::string::npos) << out;
  out = exchange("go\n");
  EXPECT_EQ(out.find(TABLE_HEADER), std::string::npos) << out;
  EXPECT_TRUE(searched(out)) << out;
  // A set-up starts the window again: setboard to the position before 4. d4.
  out = exchange("force\nsetboard r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -\ngo\n");
  EXPECT_FALSE(searched(out)) << out;
  EXPECT_NE(out.find("move d2-d4\n"), std::string::npos) << out;
}

TEST_F(BookGame, ADamagedBookIsReportedOnceAndTheGameGoesOn) {
  start(std::string("\3\0\0\0\0\0\0\0", 8) + std::string(16, '\0'));
  std::string out = exchange("");
  EXPECT_NE(out.find("book.dat is damaged: its header counts 3 + 0 records, 56 bytes, but the file has 24 bytes\n"),
            std::string::npos)
      << out;
  out = exchange("book on\nbook\nnew\ne2e4\n");
  EXPECT_TRUE(searched(out)) << out;
  EXPECT_NE(out.find("move "), std::string::npos) << out;
  EXPECT_EQ(out.find("damaged"), std::string::npos) << out;
  EXPECT_EQ(out.find(TABLE_HEADER), std::string::npos) << out;
}

}  // namespace
