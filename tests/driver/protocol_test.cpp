// The engine as the interface sees it: the real binary in a temporary folder
// with its own start-up file and personality.
#include <gtest/gtest.h>

#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::run_script;
using talvern_test::TempFolder;

const char* const BANNER = "\n";  // init prints one empty line first

// Each run starts a new engine process in the same folder, so files written by a test, and the
// log, last from one run to the next. run_script drops the line about the missing bitbase library
// from the output, which is why that line appears in the log test alone.
class Protocol : public ::testing::Test {
 protected:
  // A start-up file that loads a personality is the least the engine needs to reach its input.
  // Tests that need another one overwrite it before they run.
  void SetUp() override {
    folder_.write("talvern.ini", "# test set-up\npersonality test\n");
    folder_.write("personality/test.per", "check_ext 8\nlazy_margin 200\n");
  }
  std::string run(const std::string& script, int* code = nullptr) {
    return run_script(folder_.path(), script, {}, code);
  }
  TempFolder folder_;
};

TEST_F(Protocol, ProtoverFeatureLineAndQuit) {
  int code = -1;
  // The d waiting behind quit must print no board: quit ends the engine at once.
  std::string out = run("xboard\nprotover 2\nquit\nd\n", &code);
  EXPECT_EQ(out, std::string(BANNER) +
                     "feature sigint=0 sigterm=0 setboard=1 draw=0 done=1 colors=0 name=1 "
                     "myname=\"Talvern 1.9\"\nBye Bye\n");
  EXPECT_EQ(code, 0);
}

TEST_F(Protocol, HelpListsThirtyLinesOnTheConsoleOnly) {
  std::string out = run("help\nquit\n");
  // Cuts the empty first line and the closing "Bye Bye", so that the newlines counted next are
  // those of the help text.
  std::string help = out.substr(1, out.size() - 1 - std::string("Bye Bye\n").size());
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 30);
  EXPECT_EQ(help.rfind("accepted -- Response to the feature command.\n", 0), 0u);
  EXPECT_NE(help.find("\nbook <on/off> -- Turns book usage on/off.\npersonality -- Set personality "
                      "file.\nxboard -- put the engine into 'xboard mode'\n"),
            std::string::npos);
  // The log keeps the command that was typed but not the long answer to it.
  std::string log = folder_.read("log.txt");
  EXPECT_EQ(log.find("accepted --"), std::string::npos);
  EXPECT_NE(log.find(">help\n"), std::string::npos);
}

TEST_F(Protocol, StartUpFileIsRequiredAndEndsTheEngineWithoutReadingInput) {
  {
    TempFolder bare;
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, bare.path()));
    EXPECT_EQ(engine.wait_exit(), 0);  // standard input is still open
    EXPECT_EQ(engine.output(), std::string(BANNER) + "Talvern.ini not found!\n");
  }
  // A quit in the start-up file works like a typed one, before any input is read.
  folder_.write("talvern.ini", "quit\n");
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder_.path()));
  EXPECT_EQ(engine.wait_exit(), 0);
  EXPECT_EQ(engine.output(), std::string(BANNER) + "Bye Bye\n");
}

TEST_F(Protocol, MissingPersonalityEndsTheEngine) {
  // The failed load stops the start-up file, so ht 1 prints no table size, and the quit on
  // standard input gets no "Bye Bye".
  folder_.write("talvern.ini", "personality nosuch\nht 1\n");
  int code = -1;
  EXPECT_EQ(run("quit\n", &code), std::string(BANNER) + "Personality nosuch not found!\n");
  EXPECT_EQ(code, 0);
  // The first name loads, the second is refused for pointing outside the folder, and the third is
  // not tried: there is one message, not two.
  folder_.write("talvern.ini", "multi_personality test ../test nosuch\n");
  EXPECT_EQ(run("quit\n"), std::string(BANNER) + "Personality ../test not found!\n");
}

TEST_F(Protocol, CommandLineRunsAfterTheStartUpFile) {
  folder_.write("talvern.ini", "personality test\neht 1\n");
  // The start-up file's eht answers first, then the arguments run as commands in their order.
  // Their quit ends the engine, hence a single "Bye Bye".
  std::string out = run_script(folder_.path(), "quit\n", {"pht", "1", "quit"});
  EXPECT_EQ(out, std::string(BANNER) + "eht 65536\npht 65536\nBye Bye\n");
}

TEST_F(Protocol, UnknownWordsEachGetAnErrorAndBlankLinesDoNothing) {
  // An unknown word does not swallow its line: "random post computer" gives three errors.
  std::string out = run("      \n\n?\nrandom post computer\nquit\n");
  EXPECT_EQ(out, std::string(BANNER) +
                     "Error (unknown command): ?\nError (unknown command): random\n"
                     "Error (unknown command): post\nError (unknown command): computer\n"
                     "Bye Bye\n");
}

// XBoard sends the opponent's name; its words are never commands.
TEST_F(Protocol, NameTakesTheRestOfItsLine) {
  // If name let its words through, the first "name quit" would end the engine before d printed the
  // board. A name with nothing after it is accepted silently.
  std::string out = run("setboard 4k3/8/8/8/8/8/8/4K3 w - -\nname quit\nname A B\nname Mr New Force quit\n"
                        "name\nd\nquit\n");
  EXPECT_EQ(out, std::string(BANNER) + "\n\t____k___\n"
                     "\t________\n\t________\n\t________\n\t________\n\t________\n\t________\n"
                     "\t____K___\nBye Bye\n");
}

TEST_F(Protocol, CommandsMissingTheirArgumentsAreRefused) {
  // Arguments must stand on the command's own line: st does not take the next line's setboard as
  // its number. setboard needs four fields and has two here, level needs three and has two. The
  // words that are there go with the refused command and are not reported as unknown.
  std::string out = run("log\nst\nsetboard 8/8/8/8/8/8/8/K6k w\nlevel 40 5\nquit\n");
  EXPECT_EQ(out, std::string(BANNER) +
                     "Error (missing argument): log\nError (missing argument): st\n"
                     "Error (missing argument): setboard\nError (missing argument): level\n"
                     "Bye Bye\n");
}

TEST_F(Protocol, CommandsTakeTheirArgumentWords) {
  // result swallows the rest of its list; book takes a following word.
  std::string out = run(
      "force\nresult 1-0 {White mates} e2e4\nbook foo\nbook\nbook on\n"
      "level 40 5 0 time 100 otim 100 st 5 sd 3 resign 500 egbb_path /x egbb_cache_size 8 "
      "egbb_load_type 2 hard easy accepted done exit xboard setboard 4k3/8/8/8/8/8/8/4K3 w - - 12 40 d\n"
      "quit\n");
  // The board is the whole output, so each word before d was taken by some command. A leftover
  // "{White", "foo" or clock number would have printed an error, and exit does not end the engine.
  EXPECT_EQ(out, std::string(BANNER) + "\n\t____k___\n"
                     "\t________\n\t________\n\t________\n\t________\n\t________\n\t________\n"
                     "\t____K___\nBye Bye\n");
}

TEST_F(Protocol, TableSizesAndThreads) {
  // The answers scale with the argument: ht gives 32768 for each unit, so 64 gives 2097152, and
  // eht gives 65536, so 4 gives 262144. The thread count is kept within 1 to 64, which turns 0
  // into 1 and 70 into 64.
  std::string out = run("ht 64\neht 4\npht 1\nmt 8\nmt 0\nmt 70\nmt 2\nquit\n");
  EXPECT_EQ(out, std::string(BANNER) +
                     "ht 2097152\neht 262144\npht 65536\n"
                     "processors [8]\nprocessors [1]\nprocessors [64]\nprocessors [2]\nBye Bye\n");
}

// What d prints at the start of a game: an empty line, then the eighth rank first, with White in
// capitals.
const char* const START_BOARD =
    "\n\trnbqkbnr\n\tpppppppp\n\t________\n\t________\n\t________\n\t________\n"
    "\tPPPPPPPP\n\tRNBQKBNR\n";

TEST_F(Protocol, BoardAfterSetboardAndMirror) {
  // XBoard's six-field FEN: the clock words belong to setboard.
  std::string out = run(
      "force\nd\nsetboard 4k3/8/8/8/4P3/8/8/R3K2R b KQ e3 0 1\nd\nmirror\nd\nquit\n");
  // mirror turns the board upside down and swaps the colours, but keeps the files: the white pawn
  // on e4 becomes a black one on e5, and the rooks stay on the a and h files.
  EXPECT_EQ(out, std::string(BANNER) + START_BOARD +
                     "\n\t____k___\n\t________\n\t________\n\t________\n\t____P___\n\t________"
                     "\n\t________\n\tR___K__R\n"
                     "\n\tr___k__r\n\t________\n\t________\n\t____p___\n\t________\n\t________"
                     "\n\t________\n\t____K___\n"
                     "Bye Bye\n");
}

TEST_F(Protocol, PositionsThatWouldBreakTheBoardAreRefused) {
  // No kings at all, two black kings, and a pawn on the last rank. A refused setboard leaves the
  // former position in place, so d still shows the start position.
  std::string out = run(
      "force\nsetboard 8/8/8/8/8/8/8/8 w - -\nsetboard kk6/8/8/8/8/8/8/K7 w - -\n"
      "setboard P3k3/8/8/8/8/8/8/4K3 w - -\nd\nquit\n");
  EXPECT_EQ(out, std::string(BANNER) + "Error (bad position): 8/8/8/8/8/8/8/8 w - - \n" +
                     "Error (bad position): kk6/8/8/8/8/8/8/K7 w - - \n" +
                     "Error (bad position): P3k3/8/8/8/8/8/8/4K3 w - - \n" + START_BOARD +
                     "Bye Bye\n");
}

TEST_F(Protocol, LogHoldsInputBehindMarksAndOutputUntilSwitchedOff) {
  // The console shows all three table sizes. The log lacks the one printed while logging was off,
  // yet holds "log off" itself, which was read while it was still on.
  std::string out = run("ht 1\nlog off\nht 2\nlog on\neht 1\nquit\n");
  EXPECT_EQ(out, std::string(BANNER) + "ht 32768\nht 65536\neht 65536\nBye Bye\n");
  // The line that switches logging on is read while it is still off.
  // The log also has the start-up line of the missing bitbase library.
  EXPECT_EQ(folder_.read("log.txt"), std::string(BANNER) + "EgbbProbe not Loaded!\n"
                                         ">ht 1\nht 32768\n>log off\n>eht 1\neht 65536\n"
                                         ">quit\nBye Bye\n");
  // A new start replaces the old log.
  run("quit\n");
  EXPECT_EQ(folder_.read("log.txt"), std::string(BANNER) + "EgbbProbe not Loaded!\n>quit\nBye Bye\n");
}

TEST_F(Protocol, EndOfInputEndsTheEngine) {
  int code = -1;
  std::string out = run("eht 1", &code);  // last line without a newline still runs
  // No "Bye Bye" here: that is the answer to quit, and running out of input ends the engine
  // without it.
  EXPECT_EQ(out, std::string(BANNER) + "eht 65536\n");
  EXPECT_EQ(code, 0);
}

}  // namespace
