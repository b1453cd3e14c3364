// Numeric arguments at the ends of the int range and beyond: the engine keeps
// each within a range where its arithmetic is defined, survives, and still
// answers; ordinary values keep their meaning. The sanitizer builds run these
// too, and a sanitizer report ends the engine, failing the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "driver/engine.h"
#include "driver/engine_process.h"
#include "driver/time_control.h"
#include "driver/xboard_protocol.h"
#include "eval/personality.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

const char* const EXTREMES[] = {"-2147483648", "2147483647", "-99999999999", "99999999999", "0", "-1"};

const char* const PARAM_NAMES[] = {
    "check_ext",         "re_capture_ext",   "pawn_push7_ext",       "one_reply_ext",
    "mate_threat_ext",   "horizon_ext",      "futl_margin",          "lazy_margin",
    "exchange_bonus",    "bishop_pair_scale", "king_safety_scale",   "mobility_scale",
    "pawn_structure_scale", "passed_pawn_scale", "rook_on_7th_scale"};

class NumericLimits : public ::testing::Test {
 protected:
  void SetUp() override { talvern_test::write_test_setup(folder_); }

  bool start(const std::vector<std::string>& args = {}) {
    return engine_.start(TALVERN_BINARY, folder_.path(), args);
  }
  // Runs lines and waits for a marker command's answer: the engine is alive
  // and has run everything before it.
  bool answers(const std::string& lines) {
    return engine_.write(lines + "pht 1\n") && engine_.wait_for("pht 65536\n");
  }
  // Lets the engine think under the current settings until it moves or has
  // printed a thinking line, then stops it with input if it still thinks.
  bool thinks_and_answers() {
    const size_t from = engine_.output().size();
    if (!engine_.write("new\ngo\n")) return false;
    for (;;) {
      const std::string since = "\n" + engine_.output().substr(from);
      if (since.find("move ") != std::string::npos || since.find("\n2 ") != std::string::npos) break;
      if (!engine_.wait_for("\n")) return false;
    }
    return answers("?\nforce\n");
  }
  void quit() {
    engine_.send("quit");
    EXPECT_EQ(engine_.wait_exit(), 0) << engine_.output();
  }
  TempFolder folder_;
  EngineProcess engine_;
};

TEST_F(NumericLimits, EveryNumericCommandSurvivesExtremeValues) {
  ASSERT_TRUE(start());
  // Each command with one argument set to the value, and what exercises it.
  // Table sizes are tried only at the low end: the high end allocates the
  // largest tables, gigabytes, which the hash-table tests cover in-process.
  struct Case {
    std::string (*line)(const std::string& v);
    bool search;  // think under the setting; otherwise a quick fixed-depth game move
    bool low_end_only = false;
  } cases[] = {
      {[](const std::string& v) { return "resign " + v; }, false},
      {[](const std::string& v) { return "level " + v + " 5 0"; }, true},
      {[](const std::string& v) { return "level 40 " + v + " 0"; }, true},
      {[](const std::string& v) { return "level 40 " + v + ":" + v + " 0"; }, true},
      {[](const std::string& v) { return "level 40 5 " + v; }, true},
      {[](const std::string& v) { return "st " + v; }, true},
      {[](const std::string& v) { return "sd " + v; }, true},
      {[](const std::string& v) { return "time " + v; }, true},
      {[](const std::string& v) { return "otim " + v; }, true},
      {[](const std::string& v) { return "ht " + v; }, false, true},
      {[](const std::string& v) { return "eht " + v; }, false, true},
      {[](const std::string& v) { return "pht " + v; }, false, true},
      {[](const std::string& v) { return "mt " + v; }, false},
      {[](const std::string& v) { return "egbb_cache_size " + v; }, false},
      {[](const std::string& v) { return "egbb_load_type " + v; }, false},
  };
  for (const Case& c : cases)
    for (const char* v : EXTREMES) {
      if (c.low_end_only && v[0] != '-' && v[0] != '0') continue;
      const std::string line = c.line(v);
      if (c.search)
        ASSERT_TRUE(answers("force\n" + line + "\n") && thinks_and_answers()) << line << "\n" << engine_.unread();
      else
        ASSERT_TRUE(answers("force\n" + line + "\nnew\nsd 1\ngo\n")) << line;
      // The engine played White: the next test starts from a fresh game.
      ASSERT_TRUE(answers("force\nnew\nlevel 40 5 0\n")) << line;
    }
  // perft counts the position itself for depths below one.
  for (const char* v : {"-2147483648", "-99999999999", "0", "-1"})
    ASSERT_TRUE(answers(std::string("perft ") + v + "\n")) << v;
  // The only errors are the stopping "?" lines.
  std::string out = engine_.output();
  for (size_t at = 0; (at = out.find("Error (unknown command): ?\n", at)) != std::string::npos;)
    out.erase(at, 27);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  quit();
}

TEST_F(NumericLimits, BitbaseSettingsAtStartUpAndExtremePersonalities) {
  for (const char* v : {"-2147483648", "99999999999"}) {
    std::string extreme;
    for (const char* name : PARAM_NAMES) extreme += std::string(name) + " " + v + "\n";
    folder_.write("personality/extreme.per", extreme);
    // The bitbase settings count once, after the command line.
    EngineProcess e;
    ASSERT_TRUE(e.start(TALVERN_BINARY, folder_.path(), {"egbb_cache_size", v, "egbb_load_type", v}));
    ASSERT_TRUE(e.write("personality extreme\nforce\nsd 3\ngo\n"));
    ASSERT_TRUE(e.wait_for("\nmove ")) << v << e.output();
    ASSERT_TRUE(e.write("score\n") && e.wait_for("score = ")) << v;
    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0) << v;
  }
}

// In-process: each argument lands at the end of its range, and ordinary values
// are stored as they come.
TEST(NumericRanges, ExtremesAreKeptAtTheEndsOfTheirRangesAndOrdinaryValuesAsTheyAre) {
  auto run = [](std::string text) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(run_command_text(text)) << text;
    testing::internal::GetCapturedStdout();
  };
  struct Case {
    const char* line;
    int (*read)();
    int want;
  } cases[] = {
      {"resign -2147483648", [] { return game_state.resign_value; }, -RESIGN_VALUE_LIMIT},
      {"resign 99999999999", [] { return game_state.resign_value; }, RESIGN_VALUE_LIMIT},
      {"resign 600", [] { return game_state.resign_value; }, 600},
      {"resign -250", [] { return game_state.resign_value; }, -250},
      {"egbb_cache_size 2048", [] { return startup_options.egbb_cache_size; }, EGBB_CACHE_MAX_MB},
      {"egbb_cache_size -5", [] { return startup_options.egbb_cache_size; }, 0},
      {"egbb_cache_size 4", [] { return startup_options.egbb_cache_size; }, 4},
      {"egbb_cache_size 99999999999", [] { return egbb_cache_bytes(startup_options); }, 2047 << 20},
      {"level -3 5 0", [] { return time_control.moves_per_control; }, 0},
      {"level 2147483647 5 0", [] { return time_control.moves_per_control; }, MPS_MAX},
      {"level 40 5 0", [] { return time_control.moves_per_control; }, 40},
  };
  for (const Case& c : cases) {
    run(std::string("force ") + c.line);
    EXPECT_EQ(c.read(), c.want) << c.line;
  }
  run("resign 600 egbb_cache_size 4 level 30 1 0");
}

TEST(NumericRanges, PersonalityValuesAreKeptWithinTheirRanges) {
  TempFolder folder;
  char old_dir[4096];
  ASSERT_TRUE(getcwd(old_dir, sizeof old_dir));
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  folder.write("personality/x.per",
               "check_ext 99999999999\nhorizon_ext -2147483648\nfutl_margin 2147483647\n"
               "lazy_margin -99999\nexchange_bonus 5000\nking_safety_scale 115\n"
               "mobility_scale -2147483648\nrook_on_7th_scale 300\nbishop_pair_scale 301\n");
  PersonalityParams p{};
  std::string messages;
  EXPECT_TRUE(load_personality("x", p, messages));
  EXPECT_EQ(chdir(old_dir), 0);
  EXPECT_EQ(messages,
            "Personality x: check_ext 2147483647 is outside 0 to 8: set to 8\n"
            "Personality x: horizon_ext -2147483648 is outside 0 to 8: set to 0\n"
            "Personality x: futl_margin 2147483647 is outside 50 to 1000: set to 1000\n"
            "Personality x: lazy_margin -99999 is outside 50 to 1000: set to 50\n"
            "Personality x: exchange_bonus 5000 is outside 0 to 200: set to 200\n"
            "Personality x: mobility_scale -2147483648 is outside 0 to 300: set to 0\n"
            "Personality x: bishop_pair_scale 301 is outside 0 to 300: set to 300\n");
  EXPECT_EQ(p.check_ext, 8);
  EXPECT_EQ(p.horizon_ext, 0);
  EXPECT_EQ(p.futl_margin, 1000);
  EXPECT_EQ(p.lazy_margin, 50);
  EXPECT_EQ(p.exchange_bonus, 200);
  EXPECT_EQ(p.king_safety_scale, 115);  // ordinary values as they are
  EXPECT_EQ(p.mobility_scale, 0);
  EXPECT_EQ(p.rook_on_7th_scale, 300);  // the ends themselves are in range
  EXPECT_EQ(p.bishop_pair_scale, 300);
}

}  // namespace
