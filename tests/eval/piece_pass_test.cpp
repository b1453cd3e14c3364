// The piece pass: against terms recorded from an independent pass on byte
// maps, over positions of unusual material (three knights and two queens a
// side, promoted pieces crowding one square) and of random play; and its two
// counters, and either bit count, against each other on the usual material.
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "eval_fixture.h"

namespace {

struct PassResult {
  EvalTerms t{};
  EvalScratch x{};
  int hanging = 0;
};

class PiecePassTest : public EvalTest {
 protected:
  // The pass and king safety from cold caches, counted as `mode` says.
  static PassResult run(const Position& p, int mode) {
    PassResult r;
    r.x.eval_params = phase_params(p);
    r.x.weights = &default_weights();
    eval_cache_clear();
    pawn_masks(p, r.x);
    r.t.score[WHITE] += eval_pawns(p, r.x);
    r.hanging = eval_pieces(p, r.x, r.t, mode);
    eval_king_safety(p, r.x, r.t, WHITE);
    eval_king_safety(p, r.x, r.t, BLACK);
    return r;
  }
  // Whether the few-men counter may serve the position.
  static bool few_men(const Position& p) {
    for (int side = WHITE; side <= BLACK; side++) {
      const int* n = p.man_count + 6 * side;
      if (n[WKNIGHT] > 2 || n[WBISHOP] > 2 || n[WROOK] > 2 || n[WQUEEN] > 1) return false;
    }
    return true;
  }
  // The chosen counter against the full counts and the portable bit count.
  bool compare(const Position& p, const std::string& where) {
    if (!few_men(p)) return false;
    const PassResult a = run(p, PIECES_CHOSEN);
    for (int mode : {PIECES_FULL_COUNTS, PIECES_PORTABLE_COUNT}) {
      const PassResult b = run(p, mode);
      const std::string at = where + " mode " + std::to_string(mode);
      for (int side = WHITE; side <= BLACK; side++) {
        EXPECT_EQ(a.t.score[side], b.t.score[side]) << at << " side " << side;
        EXPECT_EQ(a.t.mobility[side], b.t.mobility[side]) << at << " side " << side;
        EXPECT_EQ(a.t.seventh[side], b.t.seventh[side]) << at << " side " << side;
        EXPECT_EQ(a.t.open_files[side], b.t.open_files[side]) << at << " side " << side;
        EXPECT_EQ(a.t.tropism[side], b.t.tropism[side]) << at << " side " << side;
      }
      EXPECT_EQ(a.x.eval_flags, b.x.eval_flags) << at;
      EXPECT_EQ(a.hanging, b.hanging) << at;
    }
    return true;
  }
};

// Each line: a FEN, ';', then White's and Black's score, mobility, seventh
// count, open-file count and tropism after the positional terms (pawns,
// pieces, kings), the eval_flags and the hanging counts, as the pass on byte maps
// gave them with every scale at 100.
TEST_F(PiecePassTest, RecordedTermsOfAnyMaterial) {
  std::ifstream in(TALVERN_SOURCE_DIR "/tests/eval/data/piece_pass_terms.txt");
  ASSERT_TRUE(in) << "fixture missing";
  PersonalityParams params = test_params();
  params.king_safety_scale = params.mobility_scale = params.rook_on_7th_scale = 100;
  params.pawn_structure_scale = params.passed_pawn_scale = 100;
  set_params(params);
  std::string line;
  int lines = 0, full_counts = 0, three_knights_two_queens = 0;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    ASSERT_NE(semi, std::string::npos) << line;
    const std::string fen = line.substr(0, semi);
    std::istringstream want(line.substr(semi + 1));
    Position& p = pos(fen.c_str());
    PassResult r;
    r.x.eval_params = phase_params(p);
    r.x.weights = &default_weights();
    eval_cache_clear();
    r.hanging = positional_terms(p, r.x, r.t);
    for (int side = WHITE; side <= BLACK; side++) {
      int v[5];
      for (int& n : v) want >> n;
      EXPECT_EQ(r.t.score[side], v[0]) << fen << " side " << side;
      EXPECT_EQ(r.t.mobility[side], v[1]) << fen << " side " << side;
      EXPECT_EQ(r.t.seventh[side], v[2]) << fen << " side " << side;
      EXPECT_EQ(r.t.open_files[side], v[3]) << fen << " side " << side;
      EXPECT_EQ(r.t.tropism[side], v[4]) << fen << " side " << side;
    }
    int flags, hanging;
    want >> flags >> hanging;
    ASSERT_TRUE(want) << line;
    EXPECT_EQ(r.x.eval_flags, flags) << fen;
    EXPECT_EQ(r.hanging, hanging) << fen;
    lines++;
    full_counts += !few_men(p);
    three_knights_two_queens += p.man_count[WKNIGHT] == 3 && p.man_count[BKNIGHT] == 3 &&
                                p.man_count[WQUEEN] == 2 && p.man_count[BQUEEN] == 2;
  }
  EXPECT_GE(lines, 400);
  EXPECT_GE(full_counts, 300);
  EXPECT_GE(three_knights_two_queens, 100);
}

TEST_F(PiecePassTest, CountersAgreeOnCrowdedSquaresPinsAndXrays) {
  const char* fens[] = {
      // Four white minors on d5 carry into the pawn bits: the a8 bishop's
      // d5 is unsafe, the c6-defended knight there hangs; with three it does not.
      "b3k3/5B2/8/8/5N2/1BN5/8/4K3 b - - 0 1",
      "4k3/5B2/2p5/3n4/5N2/1BN5/8/4K3 w - - 0 1",
      "4k3/8/2p5/3n4/5N2/1BN5/8/4K3 w - - 0 1",
      // Batteries: rooks doubled, queen behind rook and rook behind queen,
      // bishop behind queen, both against a castled king.
      "6k1/5ppp/8/8/8/8/R4PPP/R3Q1K1 w - - 0 1",
      "r4rk1/ppp2ppp/8/3q4/8/2B5/1Q3PPP/3RR1K1 b - - 0 1",
      "1k1r3r/ppp2ppp/2n5/8/3Q4/2B5/PPP2PPP/R3R1K1 w - - 0 1",
      // Pins and skewers of every kind, kings on edges and corners.
      "k7/8/8/n7/8/8/8/R3K3 w - - 0 1",
      "3k4/8/8/8/8/8/3b4/3QK3 w - - 0 1",
      "7k/6r1/8/4B3/8/2q5/8/K7 b - - 0 1",
      "q3k3/1n6/8/8/4R3/8/8/4K2r w - - 0 1",
      // Queens and attackers around the kings, a queen on the seventh.
      "2r3k1/1Q3ppp/8/8/8/6q1/5PPP/3R2K1 w - - 0 1",
      "r1b2rk1/pp3ppp/2n1p3/q7/1bBPn3/2N1BN2/PPQ2PPP/R3K2R w KQ - 0 1",
      // Test positions, tactical middlegames and endings.
      "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
      "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
      "3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1",
      "4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - - 0 1",
      "5rk1/1b3p1p/pp3p2/3n1N2/1P6/P1qB1PP1/3Q3P/4R1K1 w - - 0 1",
      "6k1/1b1nqpbp/pp4p1/5P2/1PN5/4Q3/P5PP/1B2B1K1 b - - 0 1",
      "7k/pp4np/2p3p1/3pN1q1/3P4/Q7/1r3rPP/2R2RK1 w - - 0 1",
      "1r3r2/4q1kp/b1pp2p1/5p2/pPn1N3/6P1/P3PPBP/2QRR1K1 w - - 0 1",
      "3r4/2p1rk2/1pQq1pp1/7p/1P1P4/P4P2/6PP/R1R3K1 b - - 0 1",
      "r1br2k1/pp2bppp/2nppn2/8/2P1PB2/2N2P2/PqN1B1PP/R2Q1R1K w - - 0 1",
      "7k/2p1b1pp/8/1p2P3/1P3r2/2P3Q1/1P5P/R4qBK b - - 0 1",
      "r3kr2/1pp4p/1p1p4/7q/4P1n1/2PP2Q1/PP4P1/R1BB2K1 b q - 0 1",
      "r3q1kr/ppp5/3p2pQ/8/3PP1b1/5R2/PPP3P1/5RK1 w - - 0 1",
      "rn1qr1k1/1p2np2/2p3p1/8/1pPb4/7Q/PB1P1PP1/2KR1B1R w - - 0 1",
      "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
  };
  for (const char* fen : fens) EXPECT_TRUE(compare(pos(fen), fen)) << fen;
}

TEST_F(PiecePassTest, CountersAgreeInRandomPlay) {
  // Random games from the opening and from two middlegames; captures are
  // preferred half the time so that the material thins out.
  const char* starts[] = {START_FEN, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
  std::mt19937 rng(20261225);
  int compared = 0;
  for (int game = 0; game < 30; game++) {
    Position& p = pos(starts[game % 3]);
    for (int ply = 0; ply < 100; ply++) {
      MoveList list;
      const int legal = p.gen_legal_moves(list);
      if (legal == 0) break;
      Move m = list.moves[rng() % legal];
      if (rng() % 2)
        for (int k = 0; k < legal; k++)
          if (move_is_capture(list.moves[k])) m = list.moves[k];
      p.do_move(m);
      if (compare(p, "game " + std::to_string(game) + " ply " + std::to_string(ply))) compared++;
    }
  }
  EXPECT_GE(compared, 1500);
}

}  // namespace
