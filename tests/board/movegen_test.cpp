#include <gtest/gtest.h>

#include "board/position.h"
#include "board_fixture.h"

TEST(MoveGen, StartPositionOrder) {
  auto s = position(START_FEN);
  EXPECT_EQ(generated(*s, &Position::gen_captures), "");
  EXPECT_EQ(generated(*s, &Position::gen_noncaptures),
            "Nb1-c3 Nb1-a3 Ng1-h3 Ng1-f3 a2-a3 a2-a4 h2-h3 h2-h4 g2-g3 g2-g4 f2-f3 f2-f4 "
            "e2-e3 e2-e4 d2-d3 d2-d4 c2-c3 c2-c4 b2-b3 b2-b4");
  // gen_all writes captures then non-captures where it is told, and only
  // there: the entries before stay as they were.
  MoveList list;
  list.count = s->gen_noncaptures(list.moves);
  const std::string before = moves_text(list);
  list.count += s->gen_all(list.moves + list.count);
  EXPECT_EQ(list.count, 40);
  list.count = 20;
  EXPECT_EQ(moves_text(list), before);
}

TEST(MoveGen, KindAndDirectionOrder) {
  // Lists from the head, then knights, bishops, rooks, queens, king; each
  // slider direction by direction, square by square outwards.
  auto s = position("4k3/8/8/3p4/8/1B6/8/R3K1N1 w - - 0 1");
  EXPECT_EQ(generated(*s, &Position::gen_captures), "Bb3xd5");
  EXPECT_EQ(generated(*s, &Position::gen_noncaptures),
            "Ng1-h3 Ng1-e2 Ng1-f3 Bb3-c4 Bb3-a2 Bb3-a4 Bb3-c2 Bb3-d1 Ra1-a2 Ra1-a3 Ra1-a4 Ra1-a5 "
            "Ra1-a6 Ra1-a7 Ra1-a8 Ra1-b1 Ra1-c1 Ra1-d1 Ke1-f2 Ke1-d2 Ke1-e2 Ke1-f1 Ke1-d1");
}

TEST(MoveGen, Promotions) {
  auto s = position("r3k3/1P6/8/8/8/8/8/7K w - - 0 1");
  EXPECT_EQ(generated(*s, &Position::gen_captures), "b7xa8=Q b7xa8=N b7xa8=R b7xa8=B b7-b8=Q");
  EXPECT_EQ(generated(*s, &Position::gen_noncaptures),
            "Kh1-g2 Kh1-h2 Kh1-g1 b7-b8=N b7-b8=R b7-b8=B");
  auto b = position("7k/8/8/8/8/8/6p1/K4R2 b - - 0 1");
  EXPECT_EQ(generated(*b, &Position::gen_captures), "g2xf1=Q g2xf1=N g2xf1=R g2xf1=B g2-g1=Q");
  EXPECT_EQ(generated(*b, &Position::gen_noncaptures),
            "Kh8-g7 Kh8-h7 Kh8-g8 g2-g1=N g2-g1=R g2-g1=B");
}

TEST(MoveGen, CastlingConditions) {
  struct Case {
    const char* fen;
    const char* castles;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Ke1-g1 Ke1-c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "Ke8-g8 Ke8-c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "Ke1-g1"},
      {"r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", ""},          // e1 attacked
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", ""},
      {"r3k2r/8/8/8/8/8/8/Rn2K2R w KQkq - 0 1", "Ke1-g1"},     // b1 occupied
      {"r3k2r/8/8/8/8/8/8/R2nK2R w KQkq - 0 1", "Ke1-g1"},     // d1 occupied
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", "Ke1-g1 Ke1-c1"},  // only b1 attacked
      {"2r1k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", "Ke1-g1"},      // c1 attacked
      {"r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1", "Ke1-c1"},       // f1 attacked
      {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", "Ke1-c1"},      // g1 attacked
      {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", "Ke1-c1"},     // g1 occupied
      {"r3k2r/8/8/8/8/8/8/1R2K2R b KQkq - 0 1", "Ke8-g8 Ke8-c8"},  // b8 not attacked by b1? it is: still legal
      {"r3k2r/8/8/8/8/8/8/2R1K2R b Kkq - 0 1", "Ke8-g8"},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    MoveList list;
    list.count = s->gen_noncaptures(list.moves);
    std::string castles;
    for (int i = 0; i < list.count; i++)
      if (list.moves[i] & MOVE_CASTLE) castles += (castles.empty() ? "" : " ") + move_text(list.moves[i]);
    EXPECT_EQ(castles, c.castles) << c.fen;
    // Castling moves come first.
    if (*c.castles) EXPECT_TRUE(list.moves[0] & MOVE_CASTLE) << c.fen;
  }
  EXPECT_EQ(CASTLE_MOVE_WK, make_move(E1, G1, WKING, 0, 0, MOVE_CASTLE));
  EXPECT_EQ(CASTLE_MOVE_BQ, make_move(E8, C8, BKING, 0, 0, MOVE_CASTLE));
}

TEST(MoveGen, TwoEnPassantCaptures) {
  // The lower from-square first for White (e - 17 before e - 15), the
  // higher first for Black (e + 17 before e + 15).
  auto w = position("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
  Move moves[MAX_MOVES];
  ASSERT_EQ(w->gen_captures(moves), 2);
  EXPECT_EQ(moves[0], make_move(D5, E6, WPAWN, BPAWN, 0, MOVE_EP));
  EXPECT_EQ(moves[1], make_move(F5, E6, WPAWN, BPAWN, 0, MOVE_EP));

  auto b = position("4k3/8/8/8/3p1p2/8/4P3/4K3 w - - 0 1");
  ASSERT_TRUE(play(*b, "e2e4"));
  EXPECT_EQ(generated(*b, &Position::gen_captures), "f4xe3 d4xe3");
}

TEST(MoveGen, QuietChecks) {
  struct Case {
    const char* fen;
    const char* checks;
  } cases[] = {
      // Pawn pushes onto the squares from which a pawn attacks the king.
      {"7k/8/8/4p1p1/8/5K2/8/8 b - - 0 1", "e5-e4 g5-g4"},
      {"7k/6p1/8/8/5K2/8/8/8 b - - 0 1", "g7-g5"},
      {"8/8/8/5k2/8/4P3/6P1/K7 w - - 0 1", "g2-g4 e3-e4"},
      {"8/8/5k2/8/4P3/8/8/K7 w - - 0 1", "e4-e5"},
      // Knights to checking squares; sliders to squares on an open line.
      {"4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "Nf5-g7 Nf5-d6"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "Ra1-a8"},
      {"7k/8/8/8/8/8/8/1K4Q1 w - - 0 1", "Qg1-h2 Qg1-d4 Qg1-g7 Qg1-g8 Qg1-h1"},
      {"6k1/8/8/8/8/8/8/Q3K3 w - - 0 1", "Qa1-g7 Qa1-h8 Qa1-a2 Qa1-a8"},
      // A discovering man emits every quiet move, along the line included.
      {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1",
       "Ne4-g5 Ne4-c3 Ne4-f6 Ne4-d2 Ne4-c5 Ne4-g3 Ne4-f2 Ne4-d6"},
      {"7k/8/8/8/8/8/1P6/B3K3 w - - 0 1", "b2-b3 b2-b4"},
      {"7k/8/8/8/8/8/1K6/B7 w - - 0 1", "Kb2-a3 Kb2-c1 Kb2-b3 Kb2-b1 Kb2-c2 Kb2-a2"},
      // Black: a pawn leaving the rank between its rook and the king.
      {"8/8/8/8/r2p2K1/8/8/k7 b - - 0 1", "d4-d3"},
      // A pawn in front of its rook on the king's file discovers nothing.
      {"4k3/8/8/8/8/8/4P3/4R1K1 w - - 0 1", ""},
      // No captures, promotions or castling.
      {"3nk3/2P5/8/8/8/8/8/R3K2R w KQ - 0 1", "Rh1-h8"},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    EXPECT_EQ(generated(*s, &Position::gen_checks), c.checks) << c.fen;
  }
}

TEST(MoveGen, Evasions) {
  struct Case {
    const char* fen;
    const char* check;  // the checking move
    const char* evasions;
  } cases[] = {
      // Double check (knight and discovered rook): king moves only.
      {"4k3/4r3/8/8/8/4n3/8/4K3 b - - 0 1", "e3c2", "Ke1-f2 Ke1-d2 Ke1-f1 Ke1-d1"},
      // A rook adjacent on the file: take it or step aside, never straight back.
      {"4k3/8/8/8/4r3/8/4K3/8 b - - 0 1", "e4e3", "Ke2-d1 Ke2-f1 Ke2xe3 Ke2-f2 Ke2-d2"},
      // King moves, pawn block, pawn capture of the checker, then knights
      // (blocks before the capture) and rooks; the pinned knight stays.
      {"4r2k/3Rb3/8/8/4N3/P7/2P5/1N2K3 b - - 0 1", "e7b4",
       "Ke1-f2 Ke1-e2 Ke1-f1 Ke1-d1 c2-c3 a3xb4 Nb1-d2 Nb1-c3 Rd7-d2"},
      // Blocks in order from the king: single and double pushes.
      {"r6k/8/8/8/7K/2P5/4P1P1/8 b - - 0 1", "a8a4",
       "Kh4-g3 Kh4-g5 Kh4-h5 Kh4-h3 g2-g4 e2-e4 c3-c4"},
      // En passant removing the checking pawn.
      {"8/8/8/3k4/5p2/8/4P3/4K3 w - - 0 1", "e2e4",
       "Kd5-e6 Kd5-c4 Kd5-c6 Kd5xe4 Kd5-d6 Kd5-d4 Kd5-e5 Kd5-c5 f4xe3"},
      // A block on the last rank comes as four promotions.
      {"7K/2P5/8/8/8/8/r7/k7 b - - 0 1", "a2a8",
       "Kh8-g7 Kh8-h7 c7-c8=Q c7-c8=N c7-c8=R c7-c8=B"},
      // The checking pawn stands between the king and a bishop: taking it en
      // passant would open the diagonal, so neither pawn may take.
      {"b7/3p4/8/2P1P3/4K3/8/8/7k b - - 0 1", "d7d5",
       "Ke4-f5 Ke4-d3 Ke4-f3 Ke4-e3 Ke4-f4 Ke4-d4"},
      // Only the pawn that is not pinned itself captures en passant.
      {"4r3/3p4/8/2P1P3/4K3/8/8/7k b - - 0 1", "d7d5",
       "Ke4-f5 Ke4-d3 Ke4xd5 Ke4-f3 Ke4-e3 Ke4-f4 Ke4-d4 c5xd6"},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    ASSERT_TRUE(play(*s, c.check)) << c.fen;
    ASSERT_NE(s->hstack[0].checks, 0) << c.fen;
    EXPECT_EQ(generated(*s, &Position::gen_evasions), c.evasions) << c.fen;
  }
}

TEST(MoveGen, LegalMovesKeepOrder) {
  // The pinned bishop's moves and the king's step onto the knight's square
  // drop out; captures first. A list that held moves before is refilled.
  auto s = position("4r1k1/8/8/8/8/8/3nB3/4K3 w - - 0 1");
  MoveList r;
  r.count = 1;
  r.moves[0] = 0;
  EXPECT_EQ(s->gen_legal_moves(r), 3);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(moves_text(r), "Ke1xd2 Ke1-f2 Ke1-d1");
  // With a filter only the moves it accepts are kept.
  EXPECT_EQ(s->gen_legal_moves(r, [](Move m) { return move_to(m) == F2; }), 1);
  EXPECT_EQ(moves_text(r), "Ke1-f2");
  // A set-up that leaves the king of the side not to move en prise: taking
  // it is kept without being made.
  auto k = position("4k3/8/8/8/8/8/8/4RK2 w - - 0 1");
  MoveList list;
  k->gen_legal_moves(list);
  bool takes_king = false;
  for (int i = 0; i < list.count; i++) takes_king |= move_captured(list.moves[i]) == BKING;
  EXPECT_TRUE(takes_king);
  EXPECT_TRUE(k->validate());
}
