// The engine started from a folder without its files: talvern.ini,
// personality/, book.dat and egbb/ come from beside the binary or from the
// shared folder of an install, the working folder's own files first; and
// `talvern bench` counts the same nodes from anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/bench_command.h"
#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;
namespace fs = std::filesystem;

// A copy of the engine at bin_path inside root, with its files in data_path.
void lay_out(const TempFolder& root, const std::string& bin_path, const std::string& data_path) {
  fs::create_directories(root.file(bin_path));
  fs::copy_file(TALVERN_BINARY, root.file(bin_path + "talvern"));
  root.write(data_path + "talvern.ini", "personality shipped\nht 1\n");
  root.write(data_path + "personality/shipped.per", DEFAULT_PERSONALITY_TEXT);
  root.write(data_path + "book.dat", "not a book");
  fs::create_directories(root.file(data_path + "egbb"));
  fs::copy_file(std::string(FAKE_EGBB_DIR) + "egbbso.so", root.file(data_path + "egbb/egbbso.so"));
}

std::string run_in(const std::string& binary, const std::string& folder, const std::string& script) {
  EngineProcess engine;
  if (!engine.start(binary, folder)) return "<could not start>";
  engine.write(script);
  engine.close_input();
  engine.wait_exit();
  return engine.output();
}

TEST(DataFiles, FoundBesideTheBinaryOrInTheInstalledShareFolder) {
  struct Layout {
    const char* name;
    const char* bin;
    const char* data;
  } layouts[] = {
      {"beside the binary", "app/", "app/"},
      {"installed", "prefix/bin/", "prefix/share/talvern/"},
  };
  for (const Layout& l : layouts) {
    TempFolder root;
    lay_out(root, l.bin, l.data);
    const std::string binary = root.file(std::string(l.bin) + "talvern");
    root.write("elsewhere/.keep", "");
    // The user's state folder, here one of the test's own.
    setenv("XDG_STATE_HOME", root.file("state").c_str(), 1);
    const std::string out = run_in(binary, root.file("elsewhere"), "uci\nquit\n");
    EXPECT_NE(out.find("ht 32768\n"), std::string::npos) << l.name << "\n" << out;
    EXPECT_NE(out.find("option name Personality type combo default shipped var shipped\n"), std::string::npos)
        << l.name << "\n" << out;
    EXPECT_NE(out.find("book.dat is damaged"), std::string::npos) << l.name << "\n" << out;
    EXPECT_EQ(out.find("EgbbProbe not Loaded!"), std::string::npos) << l.name << "\n" << out;
    // Started away from its files, the engine logs to the user's state
    // folder, not into whatever folder the GUI started it in; a copy run
    // from its own folder keeps its log.txt there.
    EXPECT_FALSE(root.exists("elsewhere/log.txt")) << l.name;
    EXPECT_NE(root.read("state/talvern/log.txt").find(">uci\n"), std::string::npos) << l.name;
    run_in(binary, root.file(l.data), "quit\n");
    EXPECT_TRUE(root.exists(std::string(l.data) + "log.txt")) << l.name;
    unsetenv("XDG_STATE_HOME");
  }
}

TEST(DataFiles, TheWorkingFolderComesFirstFileByFile) {
  TempFolder root;
  lay_out(root, "app/", "app/");
  root.write("here/talvern.ini", "personality own\nht 2\n");
  root.write("here/personality/own.per", DEFAULT_PERSONALITY_TEXT);
  const std::string out = run_in(root.file("app/talvern"), root.file("here"), "uci\nquit\n");
  EXPECT_NE(out.find("ht 65536\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("ht 32768\n"), std::string::npos) << out;
  EXPECT_NE(out.find("default own var own\n"), std::string::npos) << out;
  // What the working folder lacks still comes from beside the binary.
  EXPECT_NE(out.find("book.dat is damaged"), std::string::npos) << out;
  EXPECT_EQ(out.find("EgbbProbe not Loaded!"), std::string::npos) << out;
}

TEST(DataFiles, BenchFromAnyFolderCountsAsTheShippedPersonalityDoes) {
  TempFolder folder;
  // Neither the folder's start-up file nor its personality may change the count.
  folder.write("talvern.ini", "personality odd\nmt 4\nht 1\n");
  folder.write("personality/odd.per", "check_ext 0\nfutl_margin 50\n");
  EngineProcess engine;
  ASSERT_TRUE(engine.start(TALVERN_BINARY, folder.path(), {"bench", "4"}));
  engine.close_input();
  ASSERT_EQ(engine.wait_exit(), 0) << engine.output();
  const std::string out = engine.output();
  std::istringstream lines(out);
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  unsigned long long nodes = 0, nps = 0;
  char tail[16] = "";
  ASSERT_EQ(std::sscanf(last.c_str(), "%llu nodes %llu nps%15s", &nodes, &nps, tail), 2) << out;
  EXPECT_FALSE(folder.exists("log.txt"));

  std::ifstream per(std::string(TALVERN_SOURCE_DIR) + "/personality/default.per");
  std::stringstream text;
  text << per.rdbuf();
  PersonalityParams shipped{};
  std::string messages;
  read_personality_text("default", text.str(), shipped, messages);
  prepare_bench(shipped);
  uint64_t expected = 0;
  search_bench_positions(4, expected);
  EXPECT_EQ(nodes, expected);
}

}  // namespace
