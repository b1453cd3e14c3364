#include <gtest/gtest.h>

#include "board/searcher.h"
#include "board_fixture.h"

namespace {
// The generated move with these squares, legal or not (SEE also scores
// captures that would leave the king attacked).
Move pseudo_legal_move(Searcher& s, const char* text) {
  std::string t = text;
  Move want = parse_move_text(t.data());
  s.pstack->count = 0;
  s.gen_all();
  for (int i = 0; i < s.pstack->count; i++)
    if ((s.pstack->moves[i] & 0xFFFF) == (want & 0xFFFF)) return s.pstack->moves[i];
  return 0;
}
}  // namespace

TEST(See, ExchangeTable) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  } cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 300},          // undefended knight
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},        // pawn defended by a pawn
      {"6k1/3b4/4r3/8/8/8/4R3/4R1K1 w - - 0 1", "e2e6", 300},      // rook behind the mover
      {"6k1/3b4/4r3/8/8/8/4R3/6K1 w - - 0 1", "e2e6", 0},
      {"4k3/8/8/8/8/3p4/4p3/4K3 w - - 0 1", "e1e2", -9800},        // king takes a defended pawn
      {"3r2k1/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", -400},    // x-ray behind the defender
      {"3r2k1/8/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 100},       // queen behind the rook
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},
      {"4k3/8/4p3/3p4/4P3/8/B7/4K3 w - - 0 1", "e4d5", 100},       // bishop behind the pawn recaptures
      {"4k3/8/2n5/8/3P4/8/8/4K3 b - - 0 1", "c6d4", 100},
      {"4k3/8/2n1p3/8/3P4/8/8/4K3 w - - 0 1", "d4d5", -100},       // quiet move onto an attacked square
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 200},        // PxN, PxP
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    Move m = pseudo_legal_move(*s, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    EXPECT_EQ(s->see(m), c.value) << c.fen << " " << c.move;
  }
}

TEST(PseudoLegal, StaleMoves) {
  auto s = position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  Move rook_up = legal_move(*s, "a1a7");
  Move castle = legal_move(*s, "e1c1");
  ASSERT_TRUE(rook_up && castle);
  EXPECT_TRUE(s->is_pseudo_legal(rook_up));
  EXPECT_TRUE(s->is_pseudo_legal(castle));

  auto blocked = position("r3k2r/8/8/8/P7/8/8/R3K2R w KQkq - 0 1");
  EXPECT_FALSE(blocked->is_pseudo_legal(rook_up));          // path now blocked
  auto crossed = position("r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1");
  EXPECT_FALSE(crossed->is_pseudo_legal(castle));           // d1 attacked
  auto other = position("r3k2r/8/8/8/8/8/8/N3K2R w Kkq - 0 1");
  EXPECT_FALSE(other->is_pseudo_legal(rook_up));            // another man on the square
  EXPECT_FALSE(other->is_pseudo_legal(castle));

  // Move words no generator makes here are refused.
  auto p = position("4k3/1P6/8/8/8/8/4P3/4K1N1 w - - 0 1");
  struct Case {
    Move move;
    int ok;
  } cases[] = {
      {make_move(E2, E4, WPAWN), 1},
      {make_move(E2, E3, WPAWN), 1},
      {make_move(B7, B8, WPAWN, 0, WQUEEN), 1},
      {make_move(B7, B8, WPAWN), 0},                       // pawn to the last rank without a piece
      {make_move(E2, E3, WPAWN, 0, WQUEEN), 0},            // promotion off the last rank
      {make_move(B7, B8, WPAWN, 0, BQUEEN), 0},
      {make_move(G1, F3, WKNIGHT, 0, WQUEEN), 0},
      {make_move(G1, F3, WKNIGHT, 0, 0, MOVE_EP), 0},
      {make_move(G1, F3, WKNIGHT, 0, 0, MOVE_CASTLE), 0},
      {make_move(G1, E2, WKNIGHT, WPAWN), 0},              // capturing its own man
      {make_move(E1, E2, WKING), 0},
      {make_move(E2, E4, BPAWN), 0},
      {make_move(G1, G3, WKNIGHT), 0},
      {make_move(E1, E1, WKING), 0},
      {make_move(E1, 0x08, WKING), 0},
      {make_move(E2, E5, WPAWN), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(p->is_pseudo_legal(c.move), c.ok) << move_text(c.move);

  auto ep = position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  Move take = make_move(E5, D6, WPAWN, BPAWN, 0, MOVE_EP);
  EXPECT_TRUE(ep->is_pseudo_legal(take));
  auto gone = position("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(gone->is_pseudo_legal(take));
}
