// The personality parameters as UCI spin options, through the real binary:
// the lines a tester reads, a setting that reaches the search in every game
// phase, and values out of range or no number at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::TempFolder;

// One position per phase record: castling rights left, none left with much
// material, little material.
const char* const PHASE_POSITIONS[] = {
    "startpos",
    "fen r4rk1/1b2qppp/p1n1p3/1p6/3P4/P1NB1N2/1P3PPP/R2Q1RK1 b - - 0 1",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

class PersonalitySpins : public ::testing::Test {
 protected:
  // Three phases that differ from the test personality in futl_margin only.
  void SetUp() override {
    talvern_test::write_test_setup(folder_, "ht 2\ngui_features on\nmulti_personality o m e\n");
    folder_.write("personality/o.per", std::string(DEFAULT_PERSONALITY_TEXT) + "futl_margin 600\n");
    folder_.write("personality/m.per", std::string(DEFAULT_PERSONALITY_TEXT) + "futl_margin 700\n");
    folder_.write("personality/e.per", std::string(DEFAULT_PERSONALITY_TEXT) + "futl_margin 800\n");
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
    options();
  }
  // Sends lines and returns what they printed, up to an isready's answer.
  std::string quiet(const std::string& lines) {
    const size_t from = engine_.output().size() - engine_.unread().size();
    EXPECT_TRUE(engine_.write(lines + "isready\n"));
    EXPECT_TRUE(engine_.wait_for("readyok\n"));
    const std::string out = engine_.output().substr(from);
    return out.substr(0, out.find("readyok\n"));
  }
  // The personality option lines of a uci handshake, as one text.
  std::string options() {
    EXPECT_TRUE(engine_.write("uci\n"));
    EXPECT_TRUE(engine_.wait_for("uciok\n"));
    const std::string& out = engine_.output();
    const size_t from = out.rfind("option name check_ext ");
    return from == std::string::npos ? "" : out.substr(from, out.rfind("uciok\n") - from);
  }
  // The node counts of a depth 6 search from each phase's position, each from
  // empty tables.
  std::vector<std::string> phase_nodes() {
    std::vector<std::string> nodes;
    for (const char* position : PHASE_POSITIONS) {
      EXPECT_TRUE(engine_.write(std::string("ucinewgame\nposition ") + position + "\ngo depth 6\n"));
      EXPECT_TRUE(engine_.wait_for("bestmove "));
      EXPECT_TRUE(engine_.wait_for("\n"));
      const std::string& out = engine_.output();
      const size_t at = out.find(" nodes ", out.rfind("info time ")) + 7;
      nodes.push_back(out.substr(at, out.find(' ', at) - at));
    }
    return nodes;
  }
  TempFolder folder_;
  EngineProcess engine_;
};

// Name, range and loaded value; with one file per phase the middlegame's
// value is the default. A later personality replaces what a spin had set.
TEST_F(PersonalitySpins, OptionLinesFollowThePersonality) {
  const std::string lines =
      "option name check_ext type spin default 8 min 0 max 8\n"
      "option name re_capture_ext type spin default 6 min 0 max 8\n"
      "option name pawn_push7_ext type spin default 6 min 0 max 8\n"
      "option name one_reply_ext type spin default 8 min 0 max 8\n"
      "option name mate_threat_ext type spin default 8 min 0 max 8\n"
      "option name horizon_ext type spin default 2 min 0 max 8\n"
      "option name futl_margin type spin default 700 min 50 max 1000\n"
      "option name lazy_margin type spin default 200 min 50 max 1000\n"
      "option name exchange_bonus type spin default 30 min 0 max 200\n"
      "option name bishop_pair_scale type spin default 100 min 0 max 300\n"
      "option name king_safety_scale type spin default 115 min 0 max 300\n"
      "option name mobility_scale type spin default 100 min 0 max 300\n"
      "option name pawn_structure_scale type spin default 100 min 0 max 300\n"
      "option name passed_pawn_scale type spin default 100 min 0 max 300\n"
      "option name rook_on_7th_scale type spin default 100 min 0 max 300\n"
      "option name lmr_table type spin default 0 min 0 max 200\n"
      "option name lmp_count type spin default 0 min 0 max 30\n"
      "option name rfp_margin type spin default 0 min 0 max 400\n"
      "option name futl_plies type spin default 0 min 0 max 8\n"
      "option name futl_growth type spin default 0 min 0 max 400\n"
      "option name see_quiet type spin default 0 min 0 max 200\n"
      "option name see_capture type spin default 0 min 0 max 400\n"
      "option name null_base type spin default 0 min 0 max 6\n"
      "option name null_verify type spin default 0 min 0 max 40\n"
      "option name iid_cut_depth type spin default 0 min 0 max 40\n"
      "option name history_max type spin default 0 min 0 max 30000\n"
      "option name counter_move type spin default 0 min 0 max 1\n"
      "option name cont_history type spin default 0 min 0 max 1\n"
      "option name singular_depth type spin default 0 min 0 max 40\n";
  EXPECT_EQ(options(), lines);
  EXPECT_EQ(quiet("setoption name futl_margin value 555\nsetoption name Mobility_Scale value 120\n"), "");
  std::string set = options();
  EXPECT_NE(set.find("futl_margin type spin default 555 "), std::string::npos) << set;
  EXPECT_NE(set.find("mobility_scale type spin default 120 "), std::string::npos) << set;
  EXPECT_EQ(quiet("setoption name Personality value e\n"), "");
  set = options();
  EXPECT_NE(set.find("futl_margin type spin default 800 "), std::string::npos) << set;
  EXPECT_NE(set.find("mobility_scale type spin default 100 "), std::string::npos) << set;
}

// Setting the value the test personality has makes every phase search as
// under that personality, and only then.
TEST_F(PersonalitySpins, ASettingReachesTheSearchInEveryPhase) {
  const std::vector<std::string> per_phase = phase_nodes();
  EXPECT_EQ(quiet("setoption name futl_margin value 300\n"), "");
  const std::vector<std::string> set = phase_nodes();
  EXPECT_EQ(quiet("setoption name Personality value test\n"), "");
  const std::vector<std::string> loaded = phase_nodes();
  EXPECT_EQ(set, loaded);
  for (size_t k = 0; k < loaded.size(); ++k) EXPECT_NE(per_phase[k], loaded[k]) << PHASE_POSITIONS[k];
}

// Black wins only by giving up the knight for the pawn (Nxd5), after which
// White runs out of moves that do not lose: a zugzwang that a null move
// hides. With the search rules on, the verification of null-move cutoffs
// finds it at depth 14.
TEST_F(PersonalitySpins, NullMoveVerificationSeesAZugzwang) {
  EXPECT_EQ(quiet("setoption name futl_margin value 300\nsetoption name lazy_margin value 200\n"
                  "setoption name lmr_table value 45\nsetoption name lmp_count value 3\n"
                  "setoption name rfp_margin value 90\nsetoption name futl_plies value 3\n"
                  "setoption name futl_growth value 100\nsetoption name see_quiet value 25\n"
                  "setoption name see_capture value 90\nsetoption name null_base value 3\n"
                  "setoption name null_verify value 6\nsetoption name iid_cut_depth value 8\n"
                  "setoption name history_max value 10368\nsetoption name counter_move value 1\n"
                  "setoption name cont_history value 1\n"),
            "");
  EXPECT_TRUE(engine_.write("ucinewgame\nposition fen 8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1\n"
                            "go depth 14\n"));
  EXPECT_TRUE(engine_.wait_for("bestmove "));
  EXPECT_TRUE(engine_.wait_for("\n"));
  const std::string& out = engine_.output();
  EXPECT_EQ(out.substr(out.rfind("bestmove ") + 9, 4), "f4d5") << out.substr(out.rfind("info depth 14 "));
}

// Out of range: the nearest end, said as such, from a GUI or from a file. No
// number: a message and the value as it was.
TEST_F(PersonalitySpins, OutOfRangeIsClampedAndBadTextChangesNothing) {
  EXPECT_EQ(quiet("setoption name futl_margin value 5000\nsetoption name check_ext value -1\n"
                  "setoption name mobility_scale value 12x\nsetoption name king_safety_scale\n"),
            "info string futl_margin 5000 is outside 50 to 1000: set to 1000\n"
            "info string check_ext -1 is outside 0 to 8: set to 0\n"
            "info string mobility_scale needs a number from 0 to 300, not \"12x\"\n"
            "info string king_safety_scale needs a number from 0 to 300, not \"\"\n");
  std::string set = options();
  for (const char* line : {"futl_margin type spin default 1000 ", "check_ext type spin default 0 ",
                           "mobility_scale type spin default 100 ", "king_safety_scale type spin default 115 "})
    EXPECT_NE(set.find(line), std::string::npos) << line << "\n" << set;

  folder_.write("personality/wild.per", "horizon_ext 12\nlazy_margin -7\nexchange_bonus 201x\n");
  EXPECT_EQ(quiet("setoption name Personality value wild\n"),
            "Personality wild: horizon_ext 12 is outside 0 to 8: set to 8\n"
            "Personality wild: lazy_margin -7 is outside 50 to 1000: set to 50\n"
            "Personality wild: exchange_bonus 201 is outside 0 to 200: set to 200\n");
  set = options();
  for (const char* line : {"horizon_ext type spin default 8 ", "lazy_margin type spin default 50 ",
                           "exchange_bonus type spin default 200 "})
    EXPECT_NE(set.find(line), std::string::npos) << line << "\n" << set;
}

}  // namespace
