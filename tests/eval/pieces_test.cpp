// Piece pass (mobility, attack counts, pins, rook and queen counts), king
// shelter and hanging pieces.
#include "eval_fixture.h"

namespace {

class PiecesTest : public EvalTest {
 protected:
  // The full evaluation up to and including the piece pass.
  EvalTerms pieces(const char* fen) {
    Position& p = pos(fen);
    pawn_masks(p, x);
    eval_pawns(p, x);
    EvalTerms t{};
    eval_pieces(p, x, t);
    attack_bytes(p, bytes);
    return t;
  }
  // A side's count byte at a square after the pass, its king entered.
  int map(int side, const char* square) { return bytes[side][sq64(sq(square))]; }
  uint8_t bytes[2][64];
};

TEST_F(PiecesTest, KnightInTheCornerHasTwoSafeTargets) {
  EvalTerms t = pieces("7k/8/8/8/8/8/8/N3K3 w - - 0 1");
  EXPECT_EQ(t.mobility[WHITE], 2 + 2 * 2);
  EXPECT_EQ(map(WHITE, "b3"), 16);
  EXPECT_EQ(map(WHITE, "c2"), 16);
}

TEST_F(PiecesTest, SafeSquaresAvoidEnemyPawns) {
  // b3 is attacked by the c4 pawn: two moves, one safe: 2 + 2 - (0 + 5) / 2.
  EvalTerms t = pieces("7k/8/8/8/2p5/8/8/N3K3 w - - 0 1");
  EXPECT_EQ(t.mobility[WHITE], 2 + 2 - 2);
}

TEST_F(PiecesTest, BishopSeesThroughItsQueen) {
  // Bishop b2 behind queen c3: d4..g7 carry the bishop's 16 and the queen's
  // 2; h8 (the next man) only the queen's.
  pieces("7k/8/8/8/8/2Q5/1B6/4K3 w - - 0 1");
  for (const char* square : {"d4", "e5", "f6", "g7"}) EXPECT_EQ(map(WHITE, square), 18) << square;
  EXPECT_EQ(map(WHITE, "h8"), 2);
  EXPECT_EQ(map(WHITE, "c3"), 16);
}

TEST_F(PiecesTest, RookBatteryAddsRookBitsBehind) {
  // Rooks a1 and a2: the a1 rook's line continues behind a2.
  pieces("7k/8/8/8/8/8/R7/R3K3 w - - 0 1");
  EXPECT_EQ(map(WHITE, "a3"), 8);
  EXPECT_EQ(map(WHITE, "a2"), 4);
}

struct PinCase {
  const char* fen;
  int side;  // whose score takes the penalty
  int score;
};

TEST_F(PiecesTest, PinsAndSkewers) {
  const PinCase cases[] = {
      // Rook a1 through the knight a5 to the king a8.
      {"k7/8/8/n7/8/8/8/R3K3 w - - 0 1", BLACK, -20},
      // Queen d1 through the bishop d2 to the king d8; a rook there is no pin
      // for the queen's straight line.
      {"3k4/8/8/8/8/8/3b4/3QK3 w - - 0 1", BLACK, -20},
      {"3k4/8/8/8/8/8/3r4/3QK3 w - - 0 1", BLACK, 0},
      // Black rook e8 through the knight e2 to the king e1.
      {"4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", WHITE, -20},
      // Black queen's diagonal through the rook d2 to the king e1.
      {"6k1/8/8/8/8/2q5/3R4/4K3 w - - 0 1", WHITE, -20},
      // Bishop b5 through the knight c6 to the rook d7.
      {"6k1/3r4/2n5/1B6/8/8/8/4K3 w - - 0 1", BLACK, -20},
  };
  for (const auto& c : cases) {
    EvalTerms t = pieces(c.fen);
    EXPECT_EQ(t.score[c.side], c.score) << c.fen;
  }
}

struct CountCase {
  const char* fen;
  int seventh, open;  // White's
};

TEST_F(PiecesTest, SeventhRankAndOpenFileCounts) {
  const CountCase cases[] = {
      {"6k1/3R4/8/8/8/8/8/4K3 w - - 0 1", 2, 2},      // king on the eighth, open file
      {"6k1/3R4/8/8/8/8/3P4/4K3 w - - 0 1", 2, 0},    // own pawn on the file
      {"6k1/8/3p4/8/8/8/8/3RK3 w - - 0 1", 0, 1},     // half-open
      {"8/p2R4/8/8/k7/8/8/4K3 w - - 0 1", 2, 2},      // pawns to eat on the seventh
      {"8/3R4/8/8/k7/8/8/4K3 w - - 0 1", 0, 2},       // nothing to do there
      {"6k1/3Q4/8/8/8/8/8/4K3 w - - 0 1", 3, 0},      // queens count 3
  };
  for (const auto& c : cases) {
    EvalTerms t = pieces(c.fen);
    EXPECT_EQ(t.seventh[WHITE], c.seventh) << c.fen;
    EXPECT_EQ(t.open_files[WHITE], c.open) << c.fen;
  }
}

TEST_F(PiecesTest, RooksBehindPassedPawns) {
  // Own passer d5 with the rook behind it; Black's passer a4 with the rook
  // behind it from above. Endgame: the rook level with the enemy's most
  // advanced pawn rank would also score, so the Black pawn sits elsewhere.
  EXPECT_EQ(pieces("4k3/8/8/3P4/8/8/8/3RK3 w - - 0 1").score[WHITE], 20);
  EXPECT_EQ(pieces("4k3/8/8/3PR3/8/8/8/4K3 w - - 0 1").score[WHITE], 0);
  EXPECT_EQ(pieces("R3k3/8/8/8/p7/8/8/4K3 w - - 0 1").score[WHITE], 20);
  // Rook on the rank of Black's most advanced pawn in the endgame.
  EXPECT_EQ(pieces("4k3/8/8/1p5R/8/8/8/4K3 w - - 0 1").score[WHITE], 20);
}

struct ShelterCase {
  const char* fen;
  int side;
  int own_score;  // 7 * shelter units + king_mid_pst
};

TEST_F(PiecesTest, KingShelter) {
  const ShelterCase cases[] = {
      {"r2qk2r/8/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 7 * 9},        // f2 g2 h2: 2 + 4 + 3
      {"r2qk2r/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", WHITE, 7 * 5},      // g3: 2 + 2 + 3 - 2 (no f3)
      {"r2qk2r/8/8/8/8/6Pp/5P1P/6K1 w - - 0 1", WHITE, 7 * 3},      // and a Black man on h3
      {"r2qk2r/8/8/8/8/8/5PBP/6K1 w - - 0 1", WHITE, 7 * (2 + 0 + 3 - 2 + 1)},  // bishop g2
      {"r2qk2r/8/8/8/8/8/5PPP/3K4 w - - 0 1", WHITE, -20},          // centre: no shelter
      {"6k1/5ppp/8/8/8/8/8/R2QK2R w - - 0 1", BLACK, 7 * 9},
      {"6k1/5p1p/6p1/8/8/8/8/R2QK2R w - - 0 1", BLACK, 7 * 5},
  };
  for (const auto& c : cases) {
    EvalTerms t = pieces(c.fen);
    const int before = t.score[c.side];
    eval_king_safety(*s, x, t, c.side);
    EXPECT_EQ(t.score[c.side] - before, c.own_score) << c.fen;
  }
}

TEST_F(PiecesTest, NoKingSafetyWithoutEnemyQueen) {
  EvalTerms t = pieces("r3k2r/8/8/8/8/8/5PPP/6K1 w - - 0 1");
  EvalTerms before = t;
  eval_king_safety(*s, x, t, WHITE);
  EXPECT_EQ(t.score[WHITE], before.score[WHITE]);
  EXPECT_EQ(t.score[BLACK], before.score[BLACK]);
}

TEST_F(PiecesTest, HangingPiecesCostTheSideToMove) {
  // Knights c3 and f3 (and bishop e3) attacked by pawns and defended by
  // pawns. The two sides' evaluations add up to both side-to-move bonuses
  // minus White's hanging penalty.
  struct HangingCase {
    const char* white_fen;
    const char* black_fen;
    int hanging, penalty;
  } cases[] = {
      {"7r/4k3/8/8/3p2p1/2N2N2/1P3PP1/6K1 w - - 0 1", "7r/4k3/8/8/3p2p1/2N2N2/1P3PP1/6K1 b - - 0 1",
       2, 80},
      {"7r/4k3/8/8/3p2p1/2N1BN2/1P3PP1/6K1 w - - 0 1", "7r/4k3/8/8/3p2p1/2N1BN2/1P3PP1/6K1 b - - 0 1",
       3, 160},
  };
  for (const auto& c : cases) {
    const int white = eval_cold(c.white_fen);
    EXPECT_EQ(r.hanging, c.hanging) << c.white_fen;
    const int black = eval_cold(c.black_fen);
    EXPECT_EQ(white + black, 10 + 10 - c.penalty) << c.white_fen;
  }
  // Undefended and attacked by anything: the rook h8 hangs to the bishop.
  eval_cold("7r/4k3/8/8/8/8/1B6/6K1 w - - 0 1");
  EXPECT_EQ(r.hanging, 1 << 4);
}

}  // namespace

namespace {

class KingAttackTest : public PiecesTest {
 protected:
  // king_attack_table entry charged to Black for the White king: Black's
  // gain at full king-safety scale minus its gain at zero, tropism removed.
  int attack_entry(const char* fen) {
    int gain[2];
    for (int scale : {0, 100}) {
      PersonalityParams params = test_params();
      params.king_safety_scale = scale;
      set_params(params);
      EvalTerms t = pieces(fen);
      t.tropism[BLACK] = 0;
      const int before = t.score[BLACK];
      eval_king_safety(*s, x, t, WHITE);
      gain[scale ? 1 : 0] = t.score[BLACK] - before;
    }
    return gain[1] - gain[0];
  }
};

TEST_F(KingAttackTest, ContactSquareUnits) {
  // White king e1 (3 units from its file); Black queen a5 hits d2. Queen
  // alone: 3 units when only the king defends d2, 2 when the b1 knight also
  // does; the total is halved since only the queen attacks.
  EXPECT_EQ(attack_entry("rr5k/8/7n/q7/8/8/8/4K3 w - - 0 1"), 3 * 3);
  EXPECT_EQ(attack_entry("rr5k/8/7n/q7/8/8/8/1N2K3 w - - 0 1"), 2 * 2);
  // Queen and the c4 knight on d2: 5 units, or 3 with a second defender; a
  // minor piece among the attackers keeps the sum whole.
  EXPECT_EQ(attack_entry("rr5k/8/8/q7/2n5/8/8/4K3 w - - 0 1"), 8 * 8);
  EXPECT_EQ(attack_entry("rr5k/8/8/q7/2n5/8/8/1N2K3 w - - 0 1"), 6 * 6);
}

}  // namespace

namespace {

TEST_F(PiecesTest, CountsBeyondTheBonusTablesAreCapped) {
  // Ten rooks on the seventh and eighth ranks and open files count 20 each,
  // past both tables; the evaluation uses their last entries. Black's five
  // queens keep the score well short of the evaluation's limit.
  const char* fen = "kRRRRRRR/RRR5/1qqq1qq1/8/8/8/8/4K2n w - - 0 1";
  EvalTerms t = pieces(fen);
  EXPECT_EQ(t.seventh[WHITE], 20);
  EXPECT_EQ(t.open_files[WHITE], 20);
  PersonalityParams params = test_params();
  params.rook_on_7th_scale = 0;
  set_params(params);
  const int without_seventh = eval_cold(fen);
  set_params(test_params());
  EXPECT_EQ(eval_cold(fen) - without_seventh, 200);
}

}  // namespace

namespace {

struct TermCase {
  const char* fen;
  int side;
  int value;
};

TEST_F(PiecesTest, MobilityOfLongRangePieces) {
  const TermCase cases[] = {
      {"k7/8/8/8/8/8/8/B3K3 w - - 0 1", WHITE, 2 * 7 + 3 * 7},  // bishop: 7 free squares
      {"k7/8/8/8/8/8/8/4K2R w - - 0 1", WHITE, 9 + 2 * 9},      // rook: 9 free squares
      {"k7/8/8/8/8/8/8/Q3K3 w - - 0 1", WHITE, 16 / 2 + 16},    // queen: 16 free squares
      // Queen boxed in by its own men, no safe square: 0 - (10 + 10 * 0).
      {"k7/8/8/8/8/8/PP6/QK6 w - - 0 1", WHITE, -10},
      // The same for Black on its own first rank.
      {"qk6/pp6/8/8/8/8/8/7K w - - 0 1", BLACK, -10},
      // Boxed in on the third rank (relative rank 2): 0 - (10 + 20).
      {"k7/8/8/8/PP6/QP6/PP6/7K w - - 0 1", WHITE, -30},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.fen).mobility[c.side], c.value) << c.fen;
}

TEST_F(PiecesTest, Outposts) {
  const TermCase cases[] = {
      // Knight e5: 15, no enemy pawn can chase it (+15), two pawn guards (+15 each).
      {"4k3/8/8/4N3/3P1P2/8/8/4K3 w - - 0 1", WHITE, 60},
      // An enemy pawn on the file in front: one guard counts once.
      {"4k3/4p3/8/4N3/3P1P2/8/8/4K3 w - - 0 1", WHITE, 45},
      // An enemy pawn on a neighbouring file can chase it away.
      {"4k3/3p4/8/4N3/3P1P2/8/8/4K3 w - - 0 1", WHITE, 15},
      // Bishops use half the table.
      {"4k3/8/8/4B3/3P1P2/8/8/4K3 w - - 0 1", WHITE, 28},
      // Black knight d4 guarded by c5 and e5.
      {"4k3/8/8/2p1p3/3n4/8/8/4K3 w - - 0 1", BLACK, 60},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.fen).score[c.side], c.value) << c.fen;
}

TEST_F(PiecesTest, PawnStormAndOpenFilesAtTheKing) {
  // King-safety scale 0 leaves only the storm and open-file terms for Black.
  PersonalityParams params = test_params();
  params.king_safety_scale = 0;
  set_params(params);
  const TermCase cases[] = {
      // Storm g4 (5 * 4) and h5 (5 * 3) against the king g1.
      {"1k1r3r/3q4/8/7p/6p1/8/5PPP/6K1 w - - 0 1", BLACK, 20 + 15},
      // Open g-file (+20) and an h4 stormer (5 * 4).
      {"1k1r3r/3q4/8/8/7p/8/5P1P/6K1 w - - 0 1", BLACK, 20 + 20},
      // Kings two files apart: no storm from h4; open g- and f-files.
      {"3rkr2/3q4/8/8/7p/8/3P3P/6K1 w - - 0 1", BLACK, 20 + 10},
  };
  for (const auto& c : cases) {
    EvalTerms t = pieces(c.fen);
    const int before = t.score[c.side];
    eval_king_safety(*s, x, t, WHITE);
    EXPECT_EQ(t.score[c.side] - before, c.value) << c.fen;
  }
}

}  // namespace
