// Pawn structure, passed pawns, races and pawn endings.
#include "eval_fixture.h"

namespace {

class PawnsTest : public EvalTest {
 protected:
  int pawns(const char* fen) {
    Position& p = pos(fen);
    pawn_masks(p, x);
    return eval_pawns(p, x);
  }
};

struct StructureCase {
  const char* fen;
  int score;  // White minus Black
  int white_passed, black_passed;
};

TEST_F(PawnsTest, StructureTerms) {
  // Passed-pawn worth switched off: only the cached structure is left. Rooks
  // on both sides keep the pawn-ending terms out.
  PersonalityParams params = test_params();
  params.passed_pawn_scale = 0;
  set_params(params);
  const StructureCase cases[] = {
      // Lone pawn: isolated and passed.
      {"r3k3/8/8/8/4P3/8/8/R3K3 w - - 0 1", -20, 0x10, 0},
      // Doubled and isolated b-pawns: each pays both.
      {"r3k3/8/8/8/8/1P6/1P6/R3K3 w - - 0 1", -8 - 8 - 16 - 16, 0x02, 0},
      // e2 is backward behind d4; d4 has e2 as a supporter that can step up.
      {"r3k3/8/8/8/3P4/8/4P3/R3K3 w - - 0 1", -16, 0x18, 0},
      // A Black pawn in front halves e2's penalty; e6 is isolated.
      {"r3k3/8/4p3/8/3P4/8/4P3/R3K3 w - - 0 1", -8 + 20, 0, 0},
      // b4 is backward (b5 is held equally) but a candidate (+15); a6 isolated.
      {"r3k3/8/p7/8/1PP5/8/8/R3K3 w - - 0 1", -10 + 15 + 16, 0x04, 0},
      // The mirror image from Black's side.
      {"r3k3/8/8/1pp5/8/P7/8/R3K3 w - - 0 1", -21, 0, 0x04},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pawns(c.fen), c.score) << c.fen;
    EXPECT_EQ(x.passed_files[WHITE], c.white_passed) << c.fen;
    EXPECT_EQ(x.passed_files[BLACK], c.black_passed) << c.fen;
  }
}

TEST_F(PawnsTest, OnlyTheMostAdvancedPawnOfAFileIsScoredAsPasser) {
  // Structure -48; b3 as passer: 18 + 18*3/8 + 18*(9-3)/12 = 33. Were b2
  // scored too (or instead) the sum would differ.
  EXPECT_EQ(pawns("r3k3/8/8/8/8/1P6/1P6/R3K3 w - - 0 1"), -48 + 33);
}

struct DynamicCase {
  const char* fen;
  int score;
  bool race_tested;  // a passer met a side without pieces
};

TEST_F(PawnsTest, PawnRaceAndPawnEndings) {
  const DynamicCase cases[] = {
      // e4 against a king outside the square: isolated -20, passer
      // 30 + 30*4/8 + 30*6/12 = 60, race +600, more pawns +100,
      // king nearer the pawns' mean file (T = 5): king_centre_bonus[4] = 140.
      {"8/8/8/8/4P3/8/8/k3K3 w - - 0 1", -20 + 60 + 600 + 100 + 140, true},
      // Black to move: one tempo more for the pawn, still outside.
      {"8/8/8/8/4P3/8/8/k3K3 b - - 0 1", -20 + 60 + 600 + 100 + 140, true},
      // Inside the square: no race; passer 30 + 90/8 + 15 = 56; bonus[1] = 20.
      {"7k/8/8/8/4P3/8/8/4K3 w - - 0 1", -20 + 56 + 100 + 20, true},
      // Pawns on the a- and b-files only: T = 1, White king b1 (file 1),
      // Black king e8 (file 4): king_centre_bonus[3].
      {"4k3/pp6/8/8/8/8/PP6/1K6 w - - 0 1", 100, false},
      // Three pawns against two: +100, then T = 2 gives bonus[1].
      {"4k3/pp6/8/8/8/8/PPP5/1K6 w - - 0 1", 100 + 20, false},
      // Black's passer against a bare White king: the mirror of the first case.
      {"K3k3/8/8/4p3/8/8/8/8 b - - 0 1", -(-20 + 60 + 600 + 100 + 140), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pawns(c.fen), c.score) << c.fen;
    EXPECT_EQ((x.eval_flags & EVAL_FLAG_LAZY) != 0, c.race_tested) << c.fen;
  }
  // With a piece on each side no race runs and the flag stays clear.
  pawns("r3k3/8/8/8/4P3/8/8/R3K3 w - - 0 1");
  EXPECT_FALSE(x.eval_flags & EVAL_FLAG_LAZY);
}

TEST_F(PawnsTest, CachedStructureGivesTheSameResult) {
  const char* fens[] = {
      "r3k3/8/p7/8/1PP5/8/8/R3K3 w - - 0 1",
      "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 1",
      "8/5k2/1p4p1/p1pP3p/P1P4P/1P4P1/5K2/8 w - - 0 1",
      "4k3/1p6/8/8/2P5/8/PP4PP/4K3 b - - 0 1",
  };
  for (int scale : {100, 50, 77}) {
    PersonalityParams params = test_params();
    params.pawn_structure_scale = scale;
    set_params(params);
    for (const char* fen : fens) {
      eval_cache_clear();
      const uint64_t hits = eval_stats.pawn_hash_hits.load();
      const int cold = pawns(fen);
      const uint8_t wp = x.passed_files[WHITE], bp = x.passed_files[BLACK];
      const int warm = pawns(fen);
      EXPECT_EQ(eval_stats.pawn_hash_hits.load(), hits + 1) << fen;
      EXPECT_EQ(x.passed_files[WHITE], wp) << fen;
      EXPECT_EQ(x.passed_files[BLACK], bp) << fen;
      // The cached difference is scaled once, the fresh sides separately.
      if (scale == 100) EXPECT_EQ(warm, cold) << fen;
      else EXPECT_LE(std::abs(warm - cold), 1) << fen << " scale " << scale;
    }
  }
}

TEST_F(PawnsTest, TornCacheEntryCannotNameFilesWithoutPawns) {
  // Another thread's half-written entry: this structure's key with another
  // structure's passed files. Passers are looked up on their files, so a file
  // without a pawn must never be taken as passed.
  const char* fen = "r3k3/pp6/8/8/8/8/PP6/R3K3 w - - 0 1";
  eval_cache_clear();
  pawns(fen);
  PawnHashEntry& entry = pawn_hash_slot(s->pawn_hash_key);
  entry.white_passed_files.store(0xFF);
  entry.black_passed_files.store(0xFF);
  const int score = pawns(fen);
  EXPECT_EQ(x.passed_files[WHITE], 0x03);
  EXPECT_EQ(x.passed_files[BLACK], 0x03);
  EXPECT_LT(std::abs(score), 1000);
}

}  // namespace
