// What XBoard sends an engine every game, and the small mistakes of files
// and lines a user makes: each answered soundly, with a message only where
// the user must act.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::run_script;
using talvern_test::TempFolder;

// XBoard 4.9.1's start of a game with an engine that offers memory, smp and
// egt, as its debug log records it, its own defaults in it (cores 1, its
// bitbase folder /EGT/bitbases); random and computer as it sends them too.
std::string xboard_game(int cores) {
  return "memory 68\negtpath scorpio /EGT/bitbases\ncores " + std::to_string(cores) +
         "\nnew\nrandom\nlevel 0 0:05 0.05\npost\nhard\neasy\nping 1\nforce\ncomputer\nname Phalanx XXV\n";
}
const char* const HANDSHAKE =
    "xboard\nprotover 2\naccepted done\naccepted ping\naccepted setboard\naccepted memory\naccepted smp\n"
    "accepted exclude\naccepted egt\naccepted option\naccepted done\n";

// One rule: cores from the GUI sets the threads until the user has chosen a
// count (mt in talvern.ini, Threads in the settings dialog); then the
// user's count stays, game after game.
TEST(XboardHabits, CoresSetsTheThreadsUnlessTheUserChoseThem) {
  struct Case {
    const char* ini;
    const char* between;  // the dialog, between the two games
    int threads;          // in use in the second game
  } cases[] = {
      {"", "", 2},
      {"mt 3\n", "", 3},
      {"", "option Threads=4\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + c.between);
    TempFolder folder;
    talvern_test::write_test_setup(folder, std::string("ht 2\ngui_features on\n") + c.ini);
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    engine.exchange(HANDSHAKE);
    // Nothing of XBoard's routine draws an error line, its bitbase folder
    // that does not exist included.
    EXPECT_EQ(engine.exchange(xboard_game(1) + c.between + "result 1-0 {White mates}\n" + xboard_game(2)),
              "pong 1\npong 1\n");
    const std::string features = engine.exchange("protover 2\n");
    EXPECT_NE(features.find("Threads -spin " + std::to_string(c.threads) + " "), std::string::npos) << features;
  }
}

// Start-up files that cannot serve: the engine says which and ends, or,
// where it can do the sound thing itself, does it quietly.
TEST(XboardHabits, StartUpFilesThatCannotServe) {
  {
    TempFolder folder;
    std::filesystem::create_directories(folder.file("talvern.ini"));
    int code = -1;
    EXPECT_EQ(run_script(folder.path(), "quit\n", {}, &code),
              "\nTalvern.ini cannot be read: talvern.ini is a folder, not a file!\n");
    EXPECT_EQ(code, 0);
  }
  if (geteuid() != 0) {  // the super-user reads every file
    TempFolder folder;
    talvern_test::write_test_setup(folder);
    std::filesystem::permissions(folder.file("talvern.ini"), std::filesystem::perms::none);
    EXPECT_EQ(run_script(folder.path(), "quit\n"), "\nTalvern.ini cannot be read: talvern.ini (Permission denied)!\n");
  }
  // A personality without some keys takes the built-in values for them, as
  // the UCI spins show (within their ranges, never 0 for a margin); a NUL
  // byte in a line reads as a blank, so the line still ends at its newline.
  TempFolder folder;
  talvern_test::write_test_setup(folder, "gui_features on\n");
  const char file[] = "check_ext 4\nfutl_margin 250\0\nlazy_margin 170\n";
  folder.write("personality/test.per", std::string(file, sizeof file - 1));
  const std::string out = run_script(folder.path(), "uci\nquit\n");
  EXPECT_NE(out.find("option name check_ext type spin default 4 "), std::string::npos) << out;
  EXPECT_NE(out.find("option name futl_margin type spin default 250 "), std::string::npos) << out;
  EXPECT_NE(out.find("option name lazy_margin type spin default 170 "), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("option name mobility_scale type spin default [1-9][0-9]* ")))
      << out;
  EXPECT_EQ(out.find("unknown command"), std::string::npos) << out;
}

// Small lines: "?" with nothing to hurry, and a ping while the engine thinks
// on its move, answered after the move without keeping it from pondering.
TEST(XboardHabits, SmallLinesAtAnyMoment) {
  TempFolder folder;
  talvern_test::write_test_setup(folder, "ht 2\ngui_features on\n");
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
  engine.exchange(HANDSHAKE);
  EXPECT_EQ(engine.exchange("new\nforce\n?\n"), "");
  ASSERT_TRUE(engine.write("hard\nst 1\ngo\nping 5\n"));
  ASSERT_TRUE(engine.wait_for("\nmove ", 20000));
  ASSERT_TRUE(engine.wait_for("\npong 5\npondering ", 20000)) << engine.output();
  EXPECT_EQ(engine.exchange("?\n").find("Error"), std::string::npos);
}

}  // namespace
