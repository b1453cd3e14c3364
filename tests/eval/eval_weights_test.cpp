// The evaluation's weights: today's values as the default, named tables in
// personality files (errors leave a table as it was), the writer and the flat
// list for tuners, and the blend of middlegame and endgame values.
#include <algorithm>
#include <cstdlib>

#include "board/pcsq.h"
#include "eval/eval_weights.h"
#include "eval_fixture.h"

namespace {

class EvalWeightsTest : public EvalTest {
 protected:
  void TearDown() override { install_weights(WeightSet()); }
  // The tables and messages a personality text gives, from today's values.
  WeightSet read(const std::string& text, std::string& messages) {
    WeightSet set;
    PersonalityParams params = test_params();
    read_personality_text("t", text, params, messages, &set);
    return set;
  }
};

TEST_F(EvalWeightsTest, DefaultsRebuildTheBoardsTableAndWriteNothing) {
  install_weights(WeightSet());
  constexpr PcsqTable board = init_pcsq();
  for (int code = 0; code < 16; code++)
    for (Square s = 0; s < 128; s++) ASSERT_EQ(pcsq[code][s], board[code][s]) << code << " " << s;
  EXPECT_EQ(weights_text(WeightSet()), "");
  EXPECT_FALSE(active_weights.blended);
  EXPECT_FALSE(active_weights.blended_pcsq);
}

TEST_F(EvalWeightsTest, TablesInPersonalityText) {
  std::string messages;
  const WeightSet set = read(
      "# comment\n"
      "pin 30\n"
      "knight_mobility_eg 0 3 6 9 12 15 18 21 24\n"
      "lazy_margin 250\n",
      messages);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(set.phase[WEIGHTS_MG].pin[0], 30);
  EXPECT_EQ(set.phase[WEIGHTS_EG].pin[0], 30);
  EXPECT_EQ(set.phase[WEIGHTS_MG].knight_mobility[8], 8);
  EXPECT_EQ(set.phase[WEIGHTS_EG].knight_mobility[8], 24);

  struct Bad {
    const char* text;
    const char* message;
  } cases[] = {
      // Too few values: the table stays, the next word is read as a name.
      {"tropism 1 2 3 lazy_margin 250\n", "Personality t: tropism wants 8 values, has 3: table unchanged\n"},
      // Out of range: the table stays, its other numbers are passed over.
      {"tropism 1 2 -3 4 5 6 7 8 lazy_margin 250\n",
       "Personality t: tropism value 3 (-3) is outside 0 to 200: table unchanged\n"},
      {"pin\n", "Personality t: pin wants 1 values, has 0: table unchanged\n"},
      // One value too many is a stray word.
      {"pin 1 2 lazy_margin 250\n", "unknown command: 2\n"},
  };
  for (const Bad& c : cases) {
    messages.clear();
    const WeightSet bad = read(c.text, messages);
    EXPECT_EQ(messages, c.message) << c.text;
    EXPECT_EQ(bad.phase[WEIGHTS_MG].tropism[1], 10) << c.text;
  }
}

TEST_F(EvalWeightsTest, WrittenWeightsReadBackAndFlatListNamesThem) {
  WeightSet set;
  const int n = weight_count();
  ASSERT_EQ(n % 2, 0);
  const int pin_mg = weight_index("pin_mg[0]"), pawn_eg = weight_index("piece_value_eg[4]");
  ASSERT_GE(pin_mg, 0);
  ASSERT_GE(pawn_eg, n / 2);
  EXPECT_EQ(weight_name(pawn_eg), "piece_value_eg[4]");
  EXPECT_EQ(weight_index("no_such_table_mg[0]"), -1);
  EXPECT_EQ(weight_value(set, pawn_eg), 100);
  set_weight_value(set, pin_mg, 35);
  set_weight_value(set, pin_mg + n / 2, 15);
  set_weight_value(set, pawn_eg, 120);
  set_weight_value(set, weight_index("king_attack_mg[79]"), -7);  // kept in range
  EXPECT_EQ(set.phase[WEIGHTS_MG].king_attack[79], 0);

  const std::string text = weights_text(set);
  EXPECT_NE(text.find("pin_mg 35\npin_eg 15\n"), std::string::npos) << text;
  std::string messages;
  const WeightSet back = read(text, messages);
  EXPECT_EQ(messages, "");
  for (int k = 0; k < n; k++) ASSERT_EQ(weight_value(back, k), weight_value(set, k)) << weight_name(k);
}

TEST_F(EvalWeightsTest, PhasesBlendByMaterialLeft) {
  WeightSet set;
  set.phase[WEIGHTS_EG].side_to_move[0] = 30;
  set.phase[WEIGHTS_EG].piece_value[4] = 200;
  install_weights(set);
  EXPECT_TRUE(active_weights.blended);
  EXPECT_TRUE(active_weights.blended_pcsq);
  EXPECT_EQ(weights_for_material(62).side_to_move[0], 10);
  EXPECT_EQ(weights_for_material(80).side_to_move[0], 10);
  EXPECT_EQ(weights_for_material(30).side_to_move[0], (10 * 30 + 30 * 32) / 62);
  EXPECT_EQ(weights_for_material(0).side_to_move[0], 30);

  // Kings and a pawn: the pawn is worth its endgame value; with a queen and
  // rook each on the board, (28 of 62 points) a blend of both.
  Position& p = pos("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(pcsq_endgame_shift(p, WHITE), 100);
  EXPECT_EQ(pcsq_endgame_shift(p, BLACK), 0);
  Position& q = pos("q3k2r/8/8/8/8/8/4P3/Q3K2R w - - 0 1");
  EXPECT_EQ(pcsq_endgame_shift(q, WHITE), 100 * (62 - 28) / 62);

  // Back to today's: one record again.
  install_weights(WeightSet());
  EXPECT_FALSE(active_weights.blended);
  EXPECT_EQ(&weights_for_material(0), &weights_for_material(62));
}

TEST_F(EvalWeightsTest, AWeightChangesTheEvaluation) {
  // The rook h1 pins the knight h5 to the king h8: Black pays the pin weight.
  const char* fen = "7k/pp6/8/7n/8/8/PP6/4K2R w - - 0 1";
  const int today = eval_cold(fen);
  WeightSet set;
  set.phase[WEIGHTS_MG].pin[0] = set.phase[WEIGHTS_EG].pin[0] = 50;
  install_weights(set);
  EXPECT_EQ(eval_cold(fen), today + 30);
}

// With endgame piece values and square tables of their own, each move keeps
// both parts of the running sums: two plies of every move from a position
// with castling, en passant, promotions and captures by promotion leave
// them as a count from scratch gives (validate), and so does each take-back.
TEST_F(EvalWeightsTest, RunningSumsFollowEveryKindOfMoveWithEndgameTables) {
  WeightSet set;
  for (int k = 0; k < 5; k++) set.phase[WEIGHTS_EG].piece_value[k] += 7 * (k + 1);
  for (int i = 0; i < 64; i++) {
    set.phase[WEIGHTS_EG].pawn_pst[i] = i % 9 - 4;
    set.phase[WEIGHTS_EG].rook_pst[i] = i / 8 - (i % 8);
    set.phase[WEIGHTS_EG].queen_pst[i] = 3 - i % 5;
  }
  install_weights(set);
  ASSERT_TRUE(active_weights.blended_pcsq);
  Position& p = pos("r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQkq d6 0 1");
  ASSERT_TRUE(p.validate());
  MoveList first, second;
  const int n = p.gen_legal_moves(first);
  for (int i = 0; i < n; i++) {
    p.do_move(first.moves[i]);
    ASSERT_TRUE(p.validate()) << i;
    const int m = p.gen_legal_moves(second);
    for (int j = 0; j < m; j++) {
      p.do_move(second.moves[j]);
      ASSERT_TRUE(p.validate()) << i << " " << j;
      p.undo_move();
    }
    p.undo_move();
    ASSERT_TRUE(p.validate()) << i;
  }
}

// Every piece worth 3,000 with 500 on every square: sixteen White men
// against eight pawns add up to far beyond a mate score and the 16 bits of
// the evaluation cache. Cold or from the cache, the score stays a clear win
// short of mate.
TEST_F(EvalWeightsTest, WeightsAtTheirRangeEndsStayShortOfMateAndInTheCache) {
  WeightSet set;
  for (EvalWeights& w : set.phase) {
    for (int k = 0; k < 4; k++) w.piece_value[k] = 3000;
    for (int* table : {w.queen_pst, w.rook_pst, w.bishop_pst, w.knight_pst})
      for (int i = 0; i < 64; i++) table[i] = 500;
  }
  install_weights(set);
  for (const char* fen : {"QQQQQQQQ/QRRBBNNK/8/8/8/pppppppp/8/k7 w - - 0 1",
                          "QQQQQQQQ/QRRBBNNK/8/8/8/pppppppp/8/k7 b - - 0 1"}) {
    const int cold = eval_cold(fen);
    const int cached = evaluate(*s, r, EVAL_FULL);
    EXPECT_EQ(std::abs(cold), EVAL_LIMIT) << fen;
    EXPECT_EQ(cached, cold) << fen;
  }
}

// The pawn hash keeps the structure's score, White's minus Black's, in 16
// bits: eight pawns a side, each doubled, isolated (or backward) and a
// candidate, at the ends of those tables' ranges, must fit.
TEST(WeightRanges, WidestPawnStructureFitsThePawnHash) {
  auto widest = [](const char* name) {
    const WeightTable* t = find_weight_table(name);
    EXPECT_NE(t, nullptr) << name;
    return t ? std::max(std::abs(t->min), std::abs(t->max)) : 0;
  };
  const int per_pawn = widest("doubled_pawn") + std::max(widest("isolated_pawn"), widest("backward_pawn")) +
                       widest("candidate_pawn");
  EXPECT_LE(2 * 8 * per_pawn, INT16_MAX);
}

}  // namespace
