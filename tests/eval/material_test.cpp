// Material step: endgame scales, bare-king mates, imbalance bonuses.
#include "eval_fixture.h"

namespace {

struct ScaleCase {
  const char* fen;
  int white_scale, black_scale;
};

class MaterialTest : public EvalTest {};

TEST_F(MaterialTest, EndgameScaleFactors) {
  const ScaleCase cases[] = {
      {START_FEN, 8, 8},
      // Bare minor piece: no winning chances for either side.
      {"8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", 0, 0},
      {"8/8/8/4k3/8/8/8/2N1K3 w - - 0 1", 0, 0},
      // Rook pawn with the bishop of the wrong colour, king in the corner.
      {"k7/8/8/P7/8/8/8/2B1K3 w - - 0 1", 0, 0},
      {"k7/8/8/P7/8/8/8/3BK3 w - - 0 1", 8, 0},
      // Rook pawn alone, defending king on the b-file in front of it.
      {"8/8/1k6/8/P7/8/8/4K3 w - - 0 1", 0, 0},
      {"8/8/8/8/P7/1k6/8/4K3 w - - 0 1", 8, 0},
      // Black h-pawn, dark bishop, White king on h1; a White g-pawn at or
      // below the h-pawn's rank keeps Black's chances.
      {"4k3/8/8/2b5/7p/8/8/7K b - - 0 1", 0, 0},
      {"4k3/8/8/2b5/7p/8/6P1/7K b - - 0 1", 1, 8},
      {"4k3/8/8/2b3P1/7p/8/8/7K b - - 0 1", 1, 0},
      // Opposite-coloured bishops: alone, and with rooks; same colour is no draw.
      {"2b1k3/pp6/8/8/8/8/PP6/2B1K3 w - - 0 1", 4, 4},
      {"r1b1k3/pp6/8/8/8/8/PP6/R1B1K3 w - - 0 1", 6, 6},
      {"4kb2/pp6/8/8/8/8/PP6/2B1K3 w - - 0 1", 8, 8},
      // No pawns: rook and bishop against rook, rook against bishop, queen
      // against rook, two bishops against a knight.
      {"r3k3/8/8/8/8/8/8/1RB1K3 w - - 0 1", 1, 8},
      {"4k3/8/8/8/8/8/3b4/R3K3 w - - 0 1", 1, 0},
      {"r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 8, 8},
      {"4k3/8/8/8/8/8/3n4/BB2K3 w - - 0 1", 4, 0},
      // One pawn: bishop and pawn against bishop; rook and pawn against queen.
      {"4k3/8/3b4/8/8/4P3/8/2B1K3 w - - 0 1", 2, 0},
      {"q3k3/8/8/8/8/4P3/8/R3K3 w - - 0 1", 1, 8},
  };
  for (const auto& c : cases) {
    Position& p = pos(c.fen);
    int score, ws = 8, bs = 8;
    eval_material(p, x, score, ws, bs);
    EXPECT_EQ(ws, c.white_scale) << c.fen;
    EXPECT_EQ(bs, c.black_scale) << c.fen;
  }
}

TEST_F(MaterialTest, BareMinorScoresOnlyTheSideToMoveBonus) {
  EXPECT_EQ(eval_cold("8/8/8/4k3/8/8/8/2B1K3 w - - 0 1"), 10);
  EXPECT_EQ(eval_cold("8/8/8/4k3/8/8/8/2N1K3 w - - 0 1"), 10);
  EXPECT_EQ(eval_cold("8/8/8/4k3/8/8/8/2N1K3 b - - 0 1"), 0);
}

struct MateCase {
  const char* fen;
  int score;  // side to move's view
};

TEST_F(MaterialTest, BareKingIsDrivenToTheRightEdgeOrCorner) {
  // pcsq: rook on the a-file 494; bishop on c1/d1 and knight on b1 305 each.
  const MateCase cases[] = {
      // 494 + 500 - 10 * 3 - king_end_pst(d4) 30.
      {"8/8/8/8/3k4/8/8/R3K3 w - - 0 1", 934},
      {"8/8/8/8/3k4/8/8/R3K3 b - - 0 1", -934},
      // In the corner: 494 + 500 - 70 + 30, more despite the distance.
      {"k7/8/8/8/8/8/8/R3K3 w - - 0 1", 954},
      // Black mates the same way.
      {"8/8/8/8/3K4/8/8/r3k3 b - - 0 1", 934},
      // Light bishop: a8 and h1 are the mating corners (kbnk 0), a1 and h8 not (70).
      {"k7/8/8/8/8/8/8/1N1BK3 w - - 0 1", 610 + 500 - 70 - 0},
      {"7k/8/8/8/8/8/8/1N1BK3 w - - 0 1", 610 + 500 - 70 - 70},
      {"8/8/8/8/8/8/8/kN1BK3 w - - 0 1", 610 + 500 - 40 - 70},
      // Dark bishop: the table is read with the file mirrored.
      {"k7/8/8/8/8/8/8/1NB1K3 w - - 0 1", 610 + 500 - 70 - 70},
      {"8/8/8/8/8/8/8/kNB1K3 w - - 0 1", 610 + 500 - 40 - 0},
      // Two knights cannot force mate.
      {"k7/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0},
  };
  for (const auto& c : cases) {
    Position& p = pos(c.fen);
    int score = 12345, ws = 8, bs = 8;
    EXPECT_EQ(eval_material(p, x, score, ws, bs), 1) << c.fen;
    EXPECT_EQ(score, c.score) << c.fen;
    // evaluate returns it as it is, without the side-to-move terms.
    eval_cache_clear();
    EXPECT_EQ(evaluate(p, r, EVAL_FULL), c.score) << c.fen;
  }
}

TEST_F(MaterialTest, ExchangeAndBishopPairBonuses) {
  PersonalityParams params = test_params();
  params.exchange_bonus = 30;
  set_params(params);
  const MateCase cases[] = {
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 120},     // rook up: 4E
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/2B1K3 w - - 0 1", 60},     // minor up: 2E
      {"1n2k1n1/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", -45},  // two minors for a rook: 3E/2
      {"1n2k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 30},    // rook for a knight: E
      {"r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 60 + 45},              // queen for a rook, queen against none
      {"2b1kn2/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1", 50},  // pair against bishop and knight
      {"1n2kn2/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1", 70},  // pair against knights
  };
  for (const auto& c : cases) {
    Position& p = pos(c.fen);
    int score, ws = 8, bs = 8;
    EXPECT_EQ(eval_material(p, x, score, ws, bs), 0) << c.fen;
    EXPECT_EQ(score - (p.pcsq_score[WHITE] - p.pcsq_score[BLACK]), c.score) << c.fen;
  }
  params.bishop_pair_scale = 50;
  set_params(params);
  Position& p = pos("2b1kn2/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1");
  int score, ws = 8, bs = 8;
  eval_material(p, x, score, ws, bs);
  EXPECT_EQ(score - (p.pcsq_score[WHITE] - p.pcsq_score[BLACK]), 25);
}

TEST_F(MaterialTest, PhaseRecordFollowsMaterialAndCastling) {
  Position& p = pos(START_FEN);
  int score, ws = 8, bs = 8;
  eval_material(p, x, score, ws, bs);
  EXPECT_EQ(x.eval_params, &personality_params[PHASE_OPENING]);
  pos("r3k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1");
  eval_material(*s, x, score, ws, bs);
  EXPECT_EQ(x.eval_params, &personality_params[PHASE_ENDGAME]);
}

}  // namespace
