// The evaluation driver: side-to-move terms, patterns and development, the
// evaluation cache, lazy modes, and colour symmetry.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval_fixture.h"

namespace {

class EvaluateTest : public EvalTest {};

TEST_F(EvaluateTest, StartPositionIsTheSideToMoveBonus) {
  EXPECT_EQ(eval_cold(START_FEN), 10);
  EXPECT_EQ(eval_cold("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 10);
}

TEST_F(EvaluateTest, EnemyKingInDangerIsWorthATempo) {
  // Queen f6 and knight g5 at the Black king: its danger bit is set, and the
  // two sides' scores add up to both piece bonuses plus White's danger bonus.
  const int white = eval_cold("r5k1/5p1p/5Qp1/6N1/8/8/5PPP/3R2K1 w - - 0 1");
  EXPECT_EQ(r.eval_flags, EVAL_FLAG_BLACK_KING_DANGER);
  EXPECT_EQ(r.hanging, 0);
  const int black = eval_cold("r5k1/5p1p/5Qp1/6N1/8/8/5PPP/3R2K1 b - - 0 1");
  EXPECT_EQ(white + black, 10 + 10 + 10);
}

struct PatternCase {
  const char* fen;
  int side;
  int score;
};

TEST_F(EvaluateTest, PatternAndDevelopmentTerms) {
  const PatternCase cases[] = {
      // Rook shut in by the uncastled king, on either wing.
      {"4k3/8/8/8/8/8/8/6KR w - - 0 1", WHITE, -70},
      {"4k3/8/8/8/8/8/7R/6K1 w - - 0 1", WHITE, -70},
      {"4k3/8/8/8/8/8/8/5RK1 w - - 0 1", WHITE, 0},
      {"4k3/8/8/8/8/8/8/RK6 w - - 0 1", WHITE, -70},
      // Trapped bishop: the retreat square's pawn makes it worse.
      {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", WHITE, -80},
      {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", WHITE, -120},
      {"1B2k3/2p5/1p6/8/8/8/8/4K3 w - - 0 1", WHITE, -120},
      {"1B2k3/8/1p6/8/8/8/8/4K3 w - - 0 1", WHITE, 0},
      {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", WHITE, -80},
      // Trapped knight, bishop on the rim, knight in the corner.
      {"4k3/Np6/2p5/8/8/8/8/4K3 w - - 0 1", WHITE, -120},
      {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", WHITE, -50},
      {"N3k3/p7/8/8/8/8/8/4K3 w - - 0 1", WHITE, -50},
      {"4k2N/6p1/8/8/8/8/8/4K3 w - - 0 1", WHITE, -50},
      // Blocked centre pawn.
      {"4k3/8/8/8/8/3N4/3P4/4K3 w - - 0 1", WHITE, -20},
      // Black's are the mirror images.
      {"4k3/8/8/8/8/1P6/b1P5/4K3 w - - 0 1", BLACK, -120},
      {"4k3/8/8/8/8/8/6P1/4K2n w - - 0 1", BLACK, -50},
      {"4k3/4p3/4n3/8/8/8/8/4K3 w - - 0 1", BLACK, -20},
      {"6kr/8/8/8/8/8/8/4K3 w - - 0 1", BLACK, -70},
      // Development while castling is possible.
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", WHITE, 20},
      {"4k3/8/8/8/8/3Q4/8/4K2R w K - 0 1", WHITE, 0},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", WHITE, 10},
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", WHITE, 0},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", BLACK, 10},
      {"4k2r/8/8/3q4/8/8/8/4K3 b k - 0 1", BLACK, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pattern_terms(pos(c.fen), default_weights(), c.side), c.score) << c.fen;
}

TEST_F(EvaluateTest, WarmCacheGivesTheColdScore) {
  const char* fens[] = {
      START_FEN,
      "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 1",
      "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
      "8/5k2/1p4p1/p1pP3p/P1P4P/1P4P1/5K2/8 b - - 0 1",
  };
  for (const char* fen : fens) {
    const int cold = eval_cold(fen);
    const EvalResult first = r;
    const uint64_t hits = eval_stats.eval_hash_hits.load();
    EXPECT_EQ(evaluate(*s, r, EVAL_FULL), cold) << fen;
    EXPECT_EQ(eval_stats.eval_hash_hits.load(), hits + 1) << fen;
    EXPECT_EQ(r.lazy_score, first.lazy_score) << fen;
    EXPECT_EQ(r.eval_flags, first.eval_flags) << fen;
    EXPECT_EQ(r.hanging, first.hanging) << fen;

    // The key leaves out the side to move: the other side reads the stored
    // score negated plus its own side-to-move terms, which is what a fresh
    // evaluation with that side to move gives.
    std::string other(fen);
    other[other.find(' ') + 1] = other[other.find(' ') + 1] == 'w' ? 'b' : 'w';
    const int fresh = eval_cold(other.c_str());
    eval_cold(fen);
    s->player = 1 - s->player;
    s->opponent = 1 - s->opponent;
    EXPECT_EQ(evaluate(*s, r, EVAL_FULL), fresh) << other;

    // A cold pawn hash under a warm evaluation hash changes nothing either.
    eval_cache_clear();
    evaluate(*s, r, EVAL_FULL);
    eval_hash_resize(1 << 12);
    EXPECT_EQ(evaluate(*s, r, EVAL_FULL), fresh) << other;
  }
}

TEST_F(EvaluateTest, LazyOnlyModeReturnsTheLazyScoreAndStoresNothing) {
  const char* fen = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
  const uint64_t lazy = eval_stats.lazy_evals.load();
  const int quick = eval_cold(fen, EVAL_LAZY_ONLY);
  EXPECT_EQ(eval_stats.lazy_evals.load(), lazy + 1);
  EXPECT_EQ(quick, r.lazy_score);
  EXPECT_EQ(r.eval_score, quick);
  EXPECT_TRUE(r.eval_flags & EVAL_FLAG_LAZY);

  const uint64_t hits = eval_stats.eval_hash_hits.load();
  const int full = evaluate(*s, r, EVAL_FULL);
  EXPECT_EQ(eval_stats.eval_hash_hits.load(), hits) << "lazy-only evaluation must not fill the cache";
  EXPECT_EQ(r.lazy_score, quick);
  EXPECT_NE(full, quick);
  // Once cached, lazy-only mode answers with the full score.
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ONLY), full);
  EXPECT_FALSE(r.eval_flags & EVAL_FLAG_LAZY);
}

TEST_F(EvaluateTest, LazyCutUsesTheParentsPositionalCorrection) {
  const char* fen = "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 1";
  const int full = eval_cold(fen);
  const int lazy = r.lazy_score;

  // Put the position one ply deep below a parent whose full evaluation was
  // 40 above its lazy score; the last two moves gave no check.
  EvalResult parent{};
  LazyCut cut{parent, 0, 0};
  auto setup = [&](int alpha, int beta, int parent_flags, Move last_move, int last_checks) {
    eval_cache_clear();
    s->hply = 2;
    s->hstack[0] = HistoryEntry{};
    s->hstack[1] = HistoryEntry{};
    s->hstack[1].move = last_move;
    s->hstack[1].checks = last_checks;
    parent = EvalResult{140, 100, uint8_t(parent_flags), 0};
    cut.alpha = alpha;
    cut.beta = beta;
  };
  const int estimate = lazy - 40;

  const int m = personality_params[0].lazy_margin;
  // Far below alpha: cut with the corrected estimate (the personality's margin); at the
  // root, with no parent to borrow from, there is no cut.
  setup(estimate + m + 1, estimate + m + 2, 0, 0, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED), full);
  setup(estimate + m + 1, estimate + m + 2, 0, 0, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), estimate);
  EXPECT_TRUE(r.eval_flags & EVAL_FLAG_LAZY);
  // Far above beta.
  setup(estimate - m - 2, estimate - m - 1, 0, 0, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), estimate);
  // Inside the margin: full evaluation.
  setup(estimate + m, estimate + m + 1, 0, 0, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), full);
  // No cut below a lazy parent or after a check.
  setup(estimate + m + 1, estimate + m + 2, EVAL_FLAG_LAZY, 0, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), full);
  setup(estimate + m + 1, estimate + m + 2, 0, 0, 1);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), full);
  // A queen capture widens the margin to 300.
  const Move takes_queen = make_move(sq("d1"), sq("d8"), WQUEEN, BQUEEN);
  setup(estimate + m + 1, estimate + m + 2, 0, takes_queen, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), full);
  setup(estimate + 301, estimate + 302, 0, takes_queen, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), estimate);
  // So do a pawn reaching its seventh and the capture of a pawn one step from
  // promotion, for either colour; other pawn moves and captures do not.
  const struct {
    Move last_move;
    bool widens;
  } pawn_moves[] = {
      {make_move(sq("b6"), sq("b7"), WPAWN), true},
      {make_move(sq("b3"), sq("b2"), BPAWN), true},
      {make_move(sq("c1"), sq("b2"), WBISHOP, BPAWN), true},
      {make_move(sq("c8"), sq("b7"), BBISHOP, WPAWN), true},
      {make_move(sq("b5"), sq("b6"), WPAWN), false},
      {make_move(sq("b4"), sq("b3"), BPAWN), false},
      {make_move(sq("c1"), sq("b3"), WBISHOP, BPAWN), false},
      {make_move(sq("c8"), sq("b2"), BBISHOP, WPAWN), false},
  };
  for (const auto& c : pawn_moves) {
    setup(estimate + m + 1, estimate + m + 2, 0, c.last_move, 0);
    EXPECT_EQ(evaluate(*s, r, EVAL_LAZY_ALLOWED, &cut), c.widens ? full : estimate) << std::hex << c.last_move;
  }
  // Full mode never cuts.
  setup(estimate + m + 1, estimate + m + 2, 0, 0, 0);
  EXPECT_EQ(evaluate(*s, r, EVAL_FULL, &cut), full);
}

// Positions from the tactical and perft suites: openings, middlegames,
// castling, promotions and bare endings.
const char* const SYMMETRY_FENS[] = {
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq -",
    "5rk1/1b3p1p/pp3p2/3n1N2/1P6/P1qB1PP1/3Q3P/4R1K1 w - -",
    "rb3qk1/pQ3ppp/4p3/3P4/8/1P3N2/1P3PPP/3R2K1 w - -",
    "1k6/5RP1/1P6/1K6/6r1/8/8/8 w - -",
    "r1bq1r2/pp4k1/4p2p/3pPp1Q/3N1R1P/2PB4/6P1/6K1 w - -",
    "3qrbk1/ppp1r2n/3pP2p/3P4/2P4P/1P3Q2/PB6/R4R1K w - -",
    "2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1 w - -",
    "r4rk1/1bR1bppp/4pn2/1p2N3/1P6/P3P3/4BPPP/3R2K1 b - -",
    "2qr2k1/4b1p1/2p2p1p/1pP1p3/p2nP3/PbQNB1PP/1P3PK1/4RB2 b - -",
    "5rk1/p5pp/8/8/2Pbp3/1P4P1/7P/4RN1K b - -",
    "6k1/p5p1/5p2/2P2Q2/3pN2p/3PbK1P/7P/6q1 b - -",
    "6k1/5p1p/2bP2pb/4p3/2P5/1p1pNPPP/1P1Q1BK1/1q6 b - -",
    "2rq1bk1/p4p1p/1p4p1/3b4/3B1Q2/8/P4PpP/3RR1K1 w - -",
    "4r1k1/p1qr1p2/2pb1Bp1/1p5p/3P1n1R/1B3P2/PP3PK1/2Q4R w - -",
    "8/3b2kp/4p1p1/pr1n4/N1N4P/1P4P1/1K3P2/3R4 w - -",
    "3r3k/3r1P1p/pp1Nn3/2pp4/7Q/6R1/Pq4PP/5RK1 w - -",
    "2rq4/1b2b1kp/p3p1p1/1p1nNp2/7P/1B2B1Q1/PP3PP1/3R2K1 w - -",
    "r3k2r/2p2p2/p2p1n2/1p2p3/4P2p/1PPPPp1q/1P5P/R1N2QRK b kq -",
    "2r1Rn1k/1p1q2pp/p7/5p2/3P4/1B4P1/P1P1QP1P/6K1 w - -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/8/8/8/8/8/6k1/4K2R w K -",
    "1r2k2r/8/8/8/8/8/8/R3K2R w KQk -",
    "r3k2r/8/8/8/8/8/8/4K3 b kq -",
    "r3k2r/8/8/8/8/8/8/R3K1R1 b Qkq -",
    "k7/8/2N5/1N6/8/8/8/K6n w - -",
    "k7/B7/1B6/1B6/8/8/8/K6b w - -",
    "7k/RR6/8/8/8/8/rr6/7K b - -",
    "8/8/8/8/8/7K/7P/7k w - -",
    "8/2k1p3/3pP3/3P2K1/8/8/8/8 b - -",
    "k7/8/3p4/8/3P4/8/8/7K w - -",
    "7k/8/8/3p4/8/8/3P4/K7 b - -",
    "7k/8/p7/8/8/1P6/8/7K w - -",
    "7k/8/8/1p6/P7/8/8/7K b - -",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -",
    "8/8/8/8/4P3/8/8/k3K3 b - -",
};

// Evaluation from the side to move's view must not depend on colour.
void expect_symmetric(Position& p, const std::string& label) {
  EvalResult r;
  eval_cache_clear();
  const int score = evaluate(p, r, EVAL_FULL);
  p.mirror();
  eval_cache_clear();
  EXPECT_EQ(evaluate(p, r, EVAL_FULL), score) << label;
}

TEST_F(EvaluateTest, MirroredPositionsScoreTheSame) {
  for (const char* fen : SYMMETRY_FENS) expect_symmetric(pos(fen), fen);
}

TEST_F(EvaluateTest, MirroredSuitePositionsScoreTheSame) {
  int seen = 0;
  for (const char* name : {"wac.epd", "perftsuite.epd"}) {
    std::ifstream file(std::string(TALVERN_SOURCE_DIR) + "/../../shared/data/" + name);
    if (!file) file.open(std::string("/work/shared/data/") + name);
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream words(line);
      std::string fen, word;
      for (int k = 0; k < 4 && words >> word; k++) fen += word + " ";
      Position& p = pos(fen.c_str());
      expect_symmetric(p, fen);
      seen++;
    }
  }
  if (seen == 0) GTEST_SKIP() << "suite files not present";
}

}  // namespace
