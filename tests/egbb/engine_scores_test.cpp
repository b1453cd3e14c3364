// Bitbase wins as a GUI sees them: a mate only at its true distance, a long
// win whose distance the tables no longer count exactly as a large cp score.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(BitbaseScores, UciShowsMatesOnlyAtTheirTrueDistance) {
  const std::string tables = egbb_test::tables_folder();
  for (const char* needed : {"kbnk.egbb", "kqkr.egbb"})
    if (!std::filesystem::exists(tables + needed)) GTEST_SKIP() << needed << " not generated";
  for (const ScoreCase& c : CASES) {
    TempFolder folder;
    talvern_test::write_test_setup(folder, std::string("ht 4\n") + (c.gui_features ? "gui_features on\n" : ""));
    std::filesystem::create_directory(folder.file("egbb"));
    std::filesystem::create_symlink(EGBB_LIBRARY, folder.file("egbb/egbbso.so"));
    for (const auto& entry : std::filesystem::directory_iterator(tables))
      if (entry.path().extension() == ".egbb")
        std::filesystem::create_symlink(entry.path(), folder.file("egbb/" + entry.path().filename().string()));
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

}  // namespace
