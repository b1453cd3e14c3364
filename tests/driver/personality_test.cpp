#include "eval/personality.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "board/position.h"
#include "driver/command_loop.h"
#include "driver/engine.h"
#include "driver/xboard_protocol.h"
#include "driver/engine_process.h"
#include "eval/eval_weights.h"

namespace {

using talvern_test::TempFolder;

// Runs the loader inside a temporary folder holding personality files.
class PersonalityLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(old_dir_, sizeof old_dir_));
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
    // Zeroed so that a field the loader did not touch reads as 0, which the comment-line test
    // relies on.
    std::memset(&params_, 0, sizeof params_);
  }
  // The working directory belongs to the whole process, so it is put back before folder_ is
  // destroyed and the next test starts.
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }

  // Loads personality/<name>.per written with text; returns the loader's messages.
  std::string load(const std::string& text, bool expect_ok = true, const char* name = "p") {
    folder_.write(std::string("personality/") + name + ".per", text);
    std::string messages;
    testing::internal::CaptureStdout();
    bool ok = load_personality(name, params_, messages);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the loader never prints
    EXPECT_EQ(ok, expect_ok);
    return messages;
  }

  TempFolder folder_;
  char old_dir_[4096];
  PersonalityParams params_;
};

// A name the file leaves out gets the built-in value, whatever the record
// held before: never a zero outside the parameter's range.
TEST_F(PersonalityLoader, ReadsEveryNameAndGivesAbsentOnesTheBuiltInValue) {
  params_.exchange_bonus = 77;
  std::string printed = load(
      "check_ext 8\nre_capture_ext 6 pawn_push7_ext 5\none_reply_ext 7\nmate_threat_ext 4\n"
      "horizon_ext 2\nfutl_margin 300\nlazy_margin 200\nlazy_margin 250\n"
      "bishop_pair_scale 90\nking_safety_scale 110\nmobility_scale +5\n"
      "pawn_structure_scale 80\npassed_pawn_scale 120\r\nrook_on_7th_scale 70x\n");
  EXPECT_EQ(printed, "");
  const int built_in = built_in_personality().exchange_bonus;
  PersonalityParams want = {8, 6, 5, 7, 4, 2, 300, 250, built_in, 90, 110, 5, 80, 120, 70};  // rules off
  EXPECT_EQ(std::memcmp(&params_, &want, sizeof want), 0);
}

// The search rules are off unless the file names them: a file without them
// after one with them searches as it always did.
TEST_F(PersonalityLoader, SearchRulesAbsentFromAFileAreOff) {
  load("lmr_table 45\nnull_base 3\ncounter_move 1\nfutl_margin 300\n");
  EXPECT_EQ(params_.lmr_table, 45);
  EXPECT_EQ(params_.null_base, 3);
  EXPECT_EQ(params_.counter_move, 1);
  load("history_max 9000\nfutl_margin 250\n");
  EXPECT_EQ(params_.lmr_table, 0);
  EXPECT_EQ(params_.null_base, 0);
  EXPECT_EQ(params_.counter_move, 0);
  EXPECT_EQ(params_.history_max, 9000);
  EXPECT_EQ(params_.futl_margin, 250);
  params_.exchange_bonus = 77;  // the fifteen take their built-in values
  load("check_ext 8\n");
  EXPECT_EQ(params_.exchange_bonus, built_in_personality().exchange_bonus);
  EXPECT_EQ(params_.history_max, 0);
}

TEST_F(PersonalityLoader, CommentLinesAndUnknownWords) {
  // Only lines that start with '#' or '/' are comments; a '#' inside a line is a word.
  std::string printed = load(
      "# check_ext 8\n// futl_margin 100\n/lazy_margin 5\nLazy_margin 200\n"
      "horizon_ext 3 # note\n");
  EXPECT_EQ(printed,
            "unknown command: Lazy_margin\nunknown command: 200\nunknown command: #\n"
            "unknown command: note\n");
  const PersonalityParams& built_in = built_in_personality();
  EXPECT_EQ(params_.check_ext, built_in.check_ext);
  EXPECT_EQ(params_.futl_margin, built_in.futl_margin);
  EXPECT_EQ(params_.lazy_margin, built_in.lazy_margin);
  EXPECT_EQ(params_.horizon_ext, 3);

  params_.check_ext = 5;
  EXPECT_EQ(load("# only a comment\n\n"), "");
  EXPECT_EQ(params_.check_ext, built_in.check_ext);
}

TEST_F(PersonalityLoader, NameWithoutValueChangesNothing) {
  params_.lazy_margin = 150;
  std::string printed = load("check_ext 8 lazy_margin");
  EXPECT_NE(printed.find("lazy_margin"), std::string::npos);
  EXPECT_EQ(params_.check_ext, 8);
  EXPECT_EQ(params_.lazy_margin, built_in_personality().lazy_margin);
}

TEST_F(PersonalityLoader, LongFilesAreReadWhole) {
  std::string text;
  // More than 5000 bytes of settings, the last of which, 299, must win. The 600-letter word then
  // has to come back unbroken in one message, and check_ext after it shows that reading went on.
  for (int i = 0; i < 300; ++i) text += "mobility_scale " + std::to_string(i) + "\n";
  text += std::string(600, 'x') + "\ncheck_ext 7\n";
  std::string printed = load(text);
  EXPECT_EQ(params_.mobility_scale, 299);
  EXPECT_EQ(params_.check_ext, 7);
  EXPECT_EQ(printed, "unknown command: " + std::string(600, 'x') + "\n");
}

TEST_F(PersonalityLoader, MissingFileOrANameOutsideTheFolderIsNotFound) {
  params_.check_ext = 4;
  // This file and the one in the subfolder do exist, so it is their names that get them refused,
  // not a failed search.
  folder_.write("secret.per", "check_ext 99\n");
  folder_.write("personality/sub/inner.per", "check_ext 99\n");
  for (const char* name : {"absent", "../secret", "sub/inner", "..", "a\\b", ""}) {
    std::string messages;
    EXPECT_FALSE(load_personality(name, params_, messages)) << name;
    EXPECT_EQ(messages, std::string("Personality ") + name + " not found!\n");
  }
  EXPECT_EQ(params_.check_ext, 4);
}

TEST_F(PersonalityLoader, CommandsFillThePhaseRecords) {
  folder_.write("personality/a.per", "check_ext 1\n");
  folder_.write("personality/b.per", "check_ext 2\n");
  folder_.write("personality/c.per", "check_ext 3\n");
  auto run = [](std::string text) {
    testing::internal::CaptureStdout();
    bool ok = run_command_text(text);
    testing::internal::GetCapturedStdout();
    return ok;
  };
  // The three names go to opening, middlegame and endgame in that order.
  EXPECT_TRUE(run("force multi_personality a b c"));
  EXPECT_EQ(personality_params[PHASE_OPENING].check_ext, 1);
  EXPECT_EQ(personality_params[PHASE_MIDDLEGAME].check_ext, 2);
  EXPECT_EQ(personality_params[PHASE_ENDGAME].check_ext, 3);
  // A failure ends the list at once; records loaded before it keep their values.
  EXPECT_FALSE(run("multi_personality c missing a personality b"));
  // Only c was loaded, into the opening. The endgame's 3 is left from the first command, as a
  // would have made it 1, and the personality b that follows did not run, or every record would
  // hold 2.
  EXPECT_EQ(personality_params[PHASE_OPENING].check_ext, 3);
  EXPECT_EQ(personality_params[PHASE_MIDDLEGAME].check_ext, 2);
  EXPECT_EQ(personality_params[PHASE_ENDGAME].check_ext, 3);
  EXPECT_TRUE(run("personality b"));
  for (const PersonalityParams& p : personality_params) EXPECT_EQ(p.check_ext, 2);
}

TEST_F(PersonalityLoader, WeightTablesComeWithTheChoiceAndGoWithTheNext) {
  folder_.write("personality/w.per", "check_ext 4\npin_eg 40\ntropism 1 2 3\n");
  folder_.write("personality/plain.per", "check_ext 4\n");
  auto run = [](std::string text) {
    testing::internal::CaptureStdout();
    bool ok = run_command_text(text);
    return std::make_pair(ok, testing::internal::GetCapturedStdout());
  };
  const auto [ok, said] = run("personality w");
  EXPECT_TRUE(ok);
  EXPECT_NE(said.find("tropism wants 8 values, has 3: table unchanged"), std::string::npos) << said;
  EXPECT_EQ(current_weights().phase[WEIGHTS_EG].pin[0], 40);
  EXPECT_EQ(current_weights().phase[WEIGHTS_MG].pin[0], 20);
  EXPECT_EQ(current_weights().phase[WEIGHTS_MG].tropism[1], 10);
  // A file that gives no weights evaluates with the engine's own; a failed
  // choice installs nothing.
  EXPECT_FALSE(run("personality missing").first);
  EXPECT_EQ(current_weights().phase[WEIGHTS_EG].pin[0], 40);
  EXPECT_TRUE(run("personality plain").first);
  EXPECT_EQ(weights_text(current_weights()), "");

  // New piece values reach the game's running sums at once.
  folder_.write("personality/pawns.per", "piece_value 975 500 325 325 150\n");
  EXPECT_TRUE(run("new").first);
  const int before = game.pcsq_score[WHITE];
  EXPECT_TRUE(run("personality pawns").first);
  EXPECT_EQ(game.pcsq_score[WHITE], before + 8 * 50);
  EXPECT_TRUE(run("personality plain").first);
  EXPECT_EQ(game.pcsq_score[WHITE], before);
}

// The material of both sides is added up: 14 + 14 and 28 + 0 are endgames even with castling
// rights left, while a sum of 29 is not. Above that limit any remaining right, such as castle 1,
// means the opening.
TEST(PhaseParams, EndgameByMaterialThenOpeningWhileCastlingRightsRemain) {
  static Position s;
  struct Case {
    int white, black, castle, phase;
  } cases[] = {
      {31, 31, 15, PHASE_OPENING}, {31, 31, 0, PHASE_MIDDLEGAME}, {14, 14, 15, PHASE_ENDGAME},
      {15, 14, 1, PHASE_OPENING},  {28, 0, 0, PHASE_ENDGAME},     {29, 0, 0, PHASE_MIDDLEGAME},
  };
  for (const Case& c : cases) {
    s.piece_material[WHITE] = c.white;
    s.piece_material[BLACK] = c.black;
    s.castle = c.castle;
    // Compares addresses: the result must be the global record itself, not a copy with equal
    // values.
    EXPECT_EQ(phase_params(s), &personality_params[c.phase]) << c.white << " " << c.black;
  }
}

// The search skips a rule's tests unless search_rules says some phase uses
// it: a rule left out there would never act. Each one, switched on in a
// single phase record, must show; the built-in records show none.
TEST(SearchRules, EveryRuleInAnyOnePhaseIsSeen) {
  PersonalityParams phases[3] = {built_in_personality(), built_in_personality(), built_in_personality()};
  EXPECT_EQ(search_rules(phases), 0u);
  for (size_t i = FIRST_RULE_PARAM; i < std::size(PERSONALITY_PARAMS); i++) {
    const PersonalityParam& rule = PERSONALITY_PARAMS[i];
    if (std::strcmp(rule.name, "futl_growth") == 0) continue;  // widens futl_plies' margins, no rule alone
    for (int phase = 0; phase < 3; phase++) {
      PersonalityParams one[3] = {phases[0], phases[1], phases[2]};
      one[phase].*rule.field = rule.max;
      EXPECT_NE(search_rules(one), 0u) << rule.name << " in phase " << phase;
    }
  }
}

}  // namespace

// Every personality file shipped with the engine must set all fifteen
// parameters and hold no stray word: a misspelt name would leave its value 0
// (no extension, no margin, a term scaled away) without any other sign.
TEST(ShippedPersonalities, SetEveryParameterWithoutUnknownWords) {
  char old_dir[4096];
  ASSERT_TRUE(getcwd(old_dir, sizeof old_dir));
  ASSERT_EQ(chdir(TALVERN_SOURCE_DIR), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator("personality")) {
    if (entry.path().extension() != ".per") continue;
    files++;
    std::string name = entry.path().stem().string();
    PersonalityParams p;
    int32_t* field = reinterpret_cast<int32_t*>(&p);
    const int count = sizeof p / sizeof(int32_t);
    // Marks every field as unset. The mark lies outside the range of each parameter, so a loaded
    // value cannot be mistaken for it.
    for (int i = 0; i < count; i++) field[i] = INT32_MIN;
    std::string messages;
    EXPECT_TRUE(load_personality(name.c_str(), p, messages)) << name;
    EXPECT_EQ(messages, "") << name;
    for (int i = 0; i < count; i++) EXPECT_NE(field[i], INT32_MIN) << name << " field " << i;
  }
  // Without this an empty folder would pass, since the loop would check nothing.
  EXPECT_GT(files, 0);
  ASSERT_EQ(chdir(old_dir), 0);
}
