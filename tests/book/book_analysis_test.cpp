// A GUI that analyses gets the engine's judgement, never a book move; a GUI
// that asks for the book (xboard bk) gets the table in its dialog's form.
#include <gtest/gtest.h>

#include <string>

#include "book_fixture.h"

using namespace book_test;
using talvern_test::EngineProcess;
using talvern_test::TempFolder;

namespace {

// 1. e4 is answered from the book by e5 or c5.
std::string reply_book() {
  return book_bytes({}, {entry(key_after({"e2e4", "e7e5"}), 3, 1, 1), entry(key_after({"e2e4", "c7c5"}), 2, 1, 1)});
}

struct AnalysisCase {
  const char* setup;  // lines before the go
  const char* go;
  bool searched;      // a scored thinking line before the bestmove
};

const AnalysisCase CASES[] = {
    {"", "go movetime 300", false},
    {"setoption name UCI_AnalyseMode value true\n", "go movetime 300", true},
    {"setoption name UCI_AnalyseMode value true\nsetoption name UCI_AnalyseMode value false\n", "go movetime 300",
     false},
    {"", "go infinite", true},
};

TEST(BookAnalysis, AnalysisNeverAnswersFromTheBook) {
  for (const AnalysisCase& c : CASES) {
    TempFolder folder;
    talvern_test::write_test_setup(folder, "ht 2\ngui_features on\n");
    folder.write("book.dat", reply_book());
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write(std::string("uci\n") + c.setup + "position startpos moves e2e4\n" + c.go + "\n"));
    if (std::string(c.go) == "go infinite") {
      ASSERT_TRUE(engine.wait_for("info depth 2 "));
      ASSERT_TRUE(engine.send("stop"));
    }
    ASSERT_TRUE(engine.wait_for("bestmove "));
    const std::string out = engine.output();
    EXPECT_EQ(out.find(" score ") != std::string::npos, c.searched) << c.setup << c.go << "\n" << out;
    // A book move comes without a line: every line with a pv is a searched one.
    if (!c.searched) EXPECT_EQ(out.find(" pv "), std::string::npos) << out;
  }
}

TEST(BookAnalysis, BkShowsTheTableForADialog) {
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 2\ngui_features on\n");
  folder.write("book.dat", reply_book());
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
  engine.exchange("xboard\n");
  EXPECT_EQ(engine.exchange("force\ne2e4\nbk\n"),
            "   Move   Played     +        -        =     Learn  Sortv\n"
            "  e7-e5        5   60.00%   20.00%   20.00%    100     38\n"
            "  c7-c5        4   50.00%   25.00%   25.00%    100     27\n"
            "\n");
  EXPECT_EQ(engine.exchange("e7e5\nbk\n"), " no book moves\n\n");
}

// A Polyglot import keeps only weights, as wins: the dialog shows the counts
// and their shares, not every move winning all its games.
TEST(BookAnalysis, BkShowsOnlyWhatAWeightsOnlyBookHas) {
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 2\ngui_features on\n");
  folder.write("book.dat", book_bytes({}, {entry(key_after({"e2e4", "e7e5"}), 30, 0, 0),
                                           entry(key_after({"e2e4", "c7c5"}), 10, 0, 0)}));
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
  engine.exchange("xboard\n");
  EXPECT_EQ(engine.exchange("force\ne2e4\nbk\n"),
            "   Move   Played   Share\n"
            "  e7-e5       30   75.00%\n"
            "  c7-c5       10   25.00%\n"
            "\n");
}

}  // namespace
