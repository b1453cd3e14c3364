// Bitbase wins as a GUI sees them: a mate only at its true distance, a long
// win whose distance the tables no longer count exactly as a large cp score.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "driver/engine_process.h"
#include "egbb_fixture.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

struct ScoreCase {
  const char* fen;
  bool gui_features;
  const char* wanted;     // every scored line holds this
  const char* forbidden;  // no line holds this
};

const ScoreCase CASES[] = {
    // KBNK, mate in 30 by the tables: never a short mate.
    {"8/8/8/3k4/8/8/8/KBN5 w - - 0 1", true, "score cp ", "score mate"},
    {"8/8/8/3k4/8/8/8/KBN5 w - - 0 1", false, "score mate ", "score cp "},
    // KQKR, mate in 32.
    {"8/8/3kr3/8/8/8/8/KQ6 w - - 0 1", true, "score cp ", "score mate"},
    // A mate the search and the tables count exactly stays a mate.
    {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", true, "score mate 1 ", "score cp "},
};

// The engine's folder with the bitbases the tests generated.
void write_bitbase_setup(const TempFolder& folder, bool gui_features) {
  talvern_test::write_test_setup(folder, std::string("ht 4\n") + (gui_features ? "gui_features on\n" : ""));
  std::filesystem::create_directory(folder.file("egbb"));
  std::filesystem::create_symlink(EGBB_LIBRARY, folder.file("egbb/egbbso.so"));
  for (const auto& entry : std::filesystem::directory_iterator(egbb_test::tables_folder()))
    if (entry.path().extension() == ".egbb")
      std::filesystem::create_symlink(entry.path(), folder.file("egbb/" + entry.path().filename().string()));
}

TEST(BitbaseScores, UciShowsMatesOnlyAtTheirTrueDistance) {
  const std::string tables = egbb_test::tables_folder();
  for (const char* needed : {"kbnk.egbb", "kqkr.egbb"})
    if (!std::filesystem::exists(tables + needed)) GTEST_SKIP() << needed << " not generated";
  for (const ScoreCase& c : CASES) {
    TempFolder folder;
    write_bitbase_setup(folder, c.gui_features);
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write(std::string("uci\nposition fen ") + c.fen + "\ngo depth 12\n"));
    ASSERT_TRUE(engine.wait_for("bestmove "));
    const std::string out = engine.output();
    EXPECT_EQ(out.find("EgbbProbe not Loaded"), std::string::npos);
    EXPECT_EQ(out.find(c.forbidden), std::string::npos) << c.fen << "\n" << out;
    EXPECT_NE(out.find(c.wanted), std::string::npos) << c.fen << "\n" << out;
  }
}

// KQKR searched deep: the search meets mate scores there that are only
// bounds (a fail low at "mate in 19", then 20, 21 as the depth grows). They
// are never shown as a mate, under UCI nor under XBoard, which has no mark for
// a bound and would show #19, #20, #21 drifting.
TEST(BitbaseScores, MateBoundsAreNeverShownAsMates) {
  if (!std::filesystem::exists(egbb_test::tables_folder() + "kqkr.egbb")) GTEST_SKIP() << "kqkr.egbb not generated";
  struct Case {
    const char* script;
    const char* done;       // the end of the search
    const char* forbidden;  // regex no line may match
  } cases[] = {
      {"uci\nposition fen 8/8/3kr3/8/8/8/8/KQ6 w - - 0 1\ngo depth 22\n", "bestmove ", "score mate"},
      {"xboard\nprotover 2\nnew\nforce\nsetboard 8/8/3kr3/8/8/8/8/KQ6 w - - 0 1\npost\nsd 22\ngo\n", "\nmove ",
       "\n[0-9]+ -?1000[0-9][0-9] "},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    write_bitbase_setup(folder, true);
    EngineProcess engine;
    ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path()));
    ASSERT_TRUE(engine.write(c.script));
    ASSERT_TRUE(engine.wait_for(c.done, 120000));
    const std::string out = engine.output();
    EXPECT_FALSE(std::regex_search(out, std::regex(c.forbidden))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("(score cp|\n22) 6[0-9][0-9][0-9] "))) << out;
  }
}

}  // namespace
