// talvern-book as a user runs it: build then show, import, and the errors
// that must leave no book behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "book_fixture.h"

using talvern_test::TempFolder;

namespace {

// Status is the exit code, or -1 when the command did not end by a normal exit.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool from inside the folder, so args can use bare file names and relative outputs land
// there. The args reach the shell unquoted, which splits a FEN into separate arguments.
// std::system waits for the command to end, so both output files are complete when read; the next
// run overwrites them.
ToolRun tool(const TempFolder& folder, const std::string& args) {
  std::string command = "cd '" + folder.path() + "' && '" TALVERN_BOOK_BINARY "' " + args +
                        " >tool.out 2>tool.err </dev/null";
  int raw = std::system(command.c_str());
  ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, folder.read("tool.out"), folder.read("tool.err")};
  return r;
}

// Game 4 has an illegal king move. The other four give 1. e4 three games, the reply e5 two, and
// c5, d4 and d5 one each.
const char* const GAMES =
    "[Result \"1-0\"]\n1. e4 e5 2. Nf3 1-0\n\n"
    "[Result \"0-1\"]\n1. e4 c5 0-1\n\n"
    "[Result \"1/2-1/2\"]\n1. e4 e5 1/2-1/2\n\n"
    "[Result \"1-0\"]\n1. e4 e5 2. Ke3 Nc6 1-0\n\n"
    "[Result \"1-0\"]\n1. d4 d5 1-0\n";

TEST(BookTool, BuildThenShowGivesTheCountedStatistics) {
  TempFolder folder;
  folder.write("games.pgn", GAMES);
  ToolRun build = tool(folder, "build book.dat games.pgn");
  EXPECT_EQ(build.status, 0) << build.err;
  EXPECT_NE(build.err.find("games.pgn: game 4: illegal move Ke3 at ply 3; game skipped"), std::string::npos)
      << build.err;
  EXPECT_NE(build.err.find("5 games read: 4 counted, 1 skipped for errors"), std::string::npos) << build.err;
  EXPECT_FALSE(folder.exists("book.dat.tmp"));

  ToolRun start = tool(folder, "show book.dat");
  EXPECT_EQ(start.status, 0);
  // Without --min-games a position needs two games, so d4 with its single game is missing here, as
  // c5 is from the next table.
  EXPECT_EQ(start.out,
            "  Move   Played     +        -        =     Learn  Sortv\n"
            " e2-e4        3   33.33%   33.33%   33.33%    100     50\n");
  ToolRun after_e4 = tool(folder, "show book.dat rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(after_e4.status, 0);
  // Percentages are from the side of the player to move: Black lost one of the two e5 games and
  // drew the other.
  EXPECT_EQ(after_e4.out,
            "  Move   Played     +        -        =     Learn  Sortv\n"
            " e7-e5        2    0.00%   50.00%   50.00%    100     25\n");
  // Every position once played is kept with --min-games 1.
  EXPECT_EQ(tool(folder, "build book.dat games.pgn --min-games 1").status, 0);
  // Sortv here agrees with a move's share of the games times its score, draws as half, cut to a
  // whole number: 3/4 of 50% gives 37 and 1/4 of 100% gives 25. In the first table e4 stood alone
  // and had the full 50.
  EXPECT_EQ(tool(folder, "show book.dat").out,
            "  Move   Played     +        -        =     Learn  Sortv\n"
            " e2-e4        3   33.33%   33.33%   33.33%    100     37\n"
            " d2-d4        1  100.00%    0.00%    0.00%    100     25\n");
  // A position the book does not know is no error: the status is 0, the table is empty and the
  // notice goes to stderr.
  ToolRun nothing = tool(folder, "show book.dat 4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "");
  EXPECT_NE(nothing.err.find("no book moves"), std::string::npos);
}

// Status 1 means a file could not be used, status 2 a wrong command line. One missing PGN fails
// the whole build although games.pgn is good. In the cases that pair a bad option with a bad file,
// the option is what gets reported, so the command line is judged first.
TEST(BookTool, FailuresWriteNoBook) {
  TempFolder folder;
  folder.write("games.pgn", GAMES);
  folder.write("odd.bin", std::string(20, '\0'));
  // The header promises 5 records, which would need 8 + 5 * 16 = 88 bytes, but the file ends after
  // the header.
  folder.write("bad.dat", std::string("\5\0\0\0\0\0\0\0", 8));
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"build out.dat games.pgn missing.pgn", 1, "missing.pgn: cannot be opened"},
      {"import out.dat odd.bin", 1, "odd.bin: 20 bytes, not a whole number of 16-byte Polyglot entries"},
      {"import out.dat missing.bin", 1, "missing.bin: cannot be opened"},
      {"show bad.dat", 1, "bad.dat is damaged: its header counts 5 + 0 records"},
      {"show missing.dat", 1, "missing.dat: cannot be opened"},
      {"show bad.dat 8/8/8/8/8/8/8/8 w - - 0 1", 1, "damaged"},
      {"build out.dat", 2, "usage"},
      {"build out.dat games.pgn --max-ply 0", 2, "--max-ply needs a number"},
      {"import out.dat odd.bin --min-games 3", 2, "unknown option --min-games"},
      {"show bad.dat --max-ply 3", 2, "unknown option --max-ply"},
      {"frobnicate", 2, "unknown verb frobnicate"},
      {"", 2, "usage"},
  };
  for (const Case& c : cases) {
    ToolRun r = tool(folder, c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    // The folder is shared by all cases, so nothing may write out.dat, or the later cases would
    // fail too.
    EXPECT_FALSE(folder.exists("out.dat")) << c.args;
    EXPECT_FALSE(folder.exists("out.dat.tmp")) << c.args;
  }
}

// Only the presence of common moves is checked, since the counts depend on the installed book.
// Asking for both sides shows that the import filled both sections.
TEST(BookTool, ImportsTheRealPolyglotBook) {
  const char* real = "/usr/share/games/gnuchess/book.bin";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << "gnuchess-book is not installed";
  TempFolder folder;
  ToolRun import = tool(folder, std::string("import book.dat ") + real);
  ASSERT_EQ(import.status, 0) << import.err;
  ToolRun show = tool(folder, "show book.dat");
  // Pawn moves have a blank where the knight move has its piece letter, hence the different
  // leading character.
  for (const char* move : {" e2-e4 ", " d2-d4 ", " c2-c4 ", "Ng1-f3 "})
    EXPECT_NE(show.out.find(move), std::string::npos) << move << "\n" << show.out;
  // And Black has answers to 1. e4.
  ToolRun reply = tool(folder, "show book.dat rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_NE(reply.out.find(" c7-c5 "), std::string::npos) << reply.out;
  EXPECT_NE(reply.out.find(" e7-e5 "), std::string::npos) << reply.out;
}

}  // namespace
