// The bitbase library at start-up, through the real binary: its one message
// when it is missing or lacks an entry point, the folder setting, and `score`.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

constexpr const char* NOT_LOADED = "EgbbProbe not Loaded!\n";

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// A folder name without its trailing separator.
std::string bare(std::string folder) {
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

class BitbaseStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("talvern.ini", "personality test\n");
    folder_.write("personality/test.per", "check_ext 8\nking_safety_scale 100\nmobility_scale 100\n");
  }
  // The raw output of a run with these command-line words and this input.
  // Input that ends in "go" waits for the move: more input would stop the search.
  std::string run(const std::vector<std::string>& args, const std::string& input) {
    EngineProcess engine;
    if (!engine.start(TALVERN_BINARY, folder_.path(), args)) return "<could not start>";
    engine.write(input);
    if (input.size() >= 3 && input.compare(input.size() - 3, 3, "go\n") == 0) {
      EXPECT_TRUE(engine.wait_for("\nmove ", 60000) && engine.wait_for("\n", 60000));
    }
    engine.write("quit\n");
    engine.close_input();
    engine.wait_exit();
    return engine.output();
  }
  TempFolder folder_;
};

constexpr const char* KQK_SCORE = "force\nsetboard 4k3/8/8/8/8/8/8/3QK3 w - - 0 1\nscore\n";

TEST_F(BitbaseStartup, WithoutALibraryOneMessageAndNormalPlay) {
  std::string out = run({}, std::string(KQK_SCORE) + "sd 3\ngo\n");
  EXPECT_EQ(count(out, NOT_LOADED), 1);
  EXPECT_EQ(out.find(NOT_LOADED), 1u) << "right after start-up, before any input runs";
  EXPECT_TRUE(std::regex_search(out, std::regex("\nscore = [0-9]+\n"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\nmove Q?d1-?[a-h][1-8]\n|\nmove K"))) << out;
}

TEST_F(BitbaseStartup, LibraryFromTheCommandLineFolderAnswersScore) {
  // The folder given without its separator, the way a user types it; the
  // stand-in library answers 0 to every probe.
  std::string out = run({"egbb_path", bare(FAKE_EGBB_DIR)},
                        std::string(KQK_SCORE) + "setboard " +
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\nscore\n");
  EXPECT_EQ(count(out, NOT_LOADED), 0) << out;
  EXPECT_EQ(count(out, "bitbase_score = 0\n"), 1) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("\nscore = -?[0-9]+\n"))) << "more than five men";
}

TEST_F(BitbaseStartup, ASearchUsesTheAnswers) {
  // Every probe says "draw": a queen up scores 0 once the search reaches the
  // probes; without the library the same search scores the queen.
  const std::string search = "force\nsetboard 4k3/8/8/8/8/8/8/3QK3 w - - 0 1\nsd 4\ngo\n";
  std::string with = run({"egbb_path", FAKE_EGBB_DIR}, search);
  std::string without = run({}, search);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(with, m, std::regex("\n4 (-?[0-9]+) [0-9]+ [0-9]+ "))) << with;
  EXPECT_EQ(m[1], "0");
  ASSERT_TRUE(std::regex_search(without, m, std::regex("\n4 (-?[0-9]+) [0-9]+ [0-9]+ "))) << without;
  EXPECT_GT(std::stoi(m[1]), 500);
}

TEST_F(BitbaseStartup, LibraryWithoutItsProbeIsNotLoadedAndPlayGoesOn) {
  std::string out = run({"egbb_path", FAKE_EGBB_PARTIAL_DIR}, std::string(KQK_SCORE) + "sd 2\ngo\n");
  EXPECT_EQ(count(out, NOT_LOADED), 1);
  EXPECT_TRUE(std::regex_search(out, std::regex("\nscore = [0-9]+\n"))) << out;
  EXPECT_NE(out.find("\nmove "), std::string::npos) << out;
}

TEST_F(BitbaseStartup, OverlongFolderIsRefusedAndTheOldOneKept) {
  std::string longer(256, 'x');
  std::string out = run({"egbb_path", FAKE_EGBB_DIR, "egbb_path", longer}, KQK_SCORE);
  EXPECT_EQ(count(out, "Error (egbb_path longer than 255 characters): " + longer + "\n"), 1) << out;
  EXPECT_EQ(count(out, "bitbase_score = 0\n"), 1) << "the earlier folder still holds";
  // 254 characters need the separator too: 255 is the most that fits.
  std::string fits(254, 'y');
  out = run({"egbb_path", fits}, "");
  EXPECT_EQ(count(out, "Error (egbb_path"), 0) << out;
  EXPECT_EQ(count(out, NOT_LOADED), 1);
  out = run({"egbb_path", fits + "z"}, "");
  EXPECT_EQ(count(out, "Error (egbb_path longer than 255 characters)"), 1) << out;
}

}  // namespace
