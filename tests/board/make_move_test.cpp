#include <gtest/gtest.h>

#include "board/position.h"
#include "board_fixture.h"

TEST(MakeMove, DoublePushSetsAndClearsEnPassant) {
  auto s = position(START_FEN);
  uint64_t before = s->hash_key;
  Move m = legal_move(*s, "e2e4");
  s->do_move(m);
  EXPECT_EQ(s->epsquare, E3);
  // The file key goes in although no black pawn can take.
  EXPECT_EQ(s->hash_key, before ^ piece_key[WPAWN][sq64(E2)] ^ piece_key[WPAWN][sq64(E4)] ^ ep_key[4]);
  EXPECT_TRUE(s->validate());
  ASSERT_TRUE(play(*s, "g8f6"));
  EXPECT_EQ(s->epsquare, 0);
  EXPECT_TRUE(s->validate());
  EXPECT_EQ(s->fifty, 1);
}

TEST(MakeMove, CastlingRightsBySquare) {
  struct Case {
    const char* fen;
    const char* move;
    int castle;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h5", 14},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a5", 13},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 10},  // takes on h1
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", 5},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 3},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    ASSERT_TRUE(play(*s, c.move)) << c.fen << " " << c.move;
    EXPECT_EQ(s->castle, c.castle) << c.move;
    EXPECT_TRUE(s->validate()) << c.move;
  }
  auto s = position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(play(*s, "e1g1"));
  EXPECT_EQ(s->board[F1], WROOK);
  EXPECT_EQ(s->board[H1], EMPTY);
  ASSERT_TRUE(play(*s, "e8c8"));
  EXPECT_EQ(s->board[D8], BROOK);
  EXPECT_EQ(s->board[A8], EMPTY);
  EXPECT_EQ(s->king_square(BLACK), C8);
}

// Castling from Chess960 starts: both men land on their files whatever
// squares they start on (the king may stay, land where the rook stood or
// cross it; the rook may stay), the position after it is exactly the one
// its text describes (keys included), and the unmake gives back the start.
// A rook leaving or taken on its start square takes its own right.
TEST(MakeMove, CastlingFromAnyStart) {
  struct Case {
    const char* fen;
    const char* move;
    const char* after;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"},
      {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1h1", "1r4kr/8/8/8/8/8/8/1R3RK1 b hb - 1 1"},  // king stays
      {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1g1", "1r4kr/8/8/8/8/8/8/1R3RK1 b hb - 1 1"},
      {"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1", "g1b1", "1r4kr/8/8/8/8/8/8/2KR3R b hb - 1 1"},
      {"rk5r/8/8/8/8/8/8/RK3R2 w FAha - 0 1", "b1f1", "rk5r/8/8/8/8/8/8/R4RK1 b ha - 1 1"},  // rook stays
      {"k7/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "k7/8/8/8/8/8/8/2KR4 b - - 1 1"},  // the men swap
      {"k7/8/8/8/8/8/8/1KR5 w C - 0 1", "b1c1", "k7/8/8/8/8/8/8/5RK1 b - - 1 1"},  // king crosses c1
      {"4k3/8/8/8/8/8/8/R5K1 w A - 0 1", "g1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
      {"1r4kr/8/8/8/8/8/8/1R4KR b HBhb - 0 1", "g8h8", "1r3rk1/8/8/8/8/8/8/1R4KR w HB - 1 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "g1g8", "1r2k1R1/8/8/8/8/8/8/1R2K3 b Bb - 0 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "b1b2", "1r2k1r1/8/8/8/8/8/1R6/4K1R1 b Ggb - 1 1"},
      {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", "e1f1", "1r2k1r1/8/8/8/8/8/8/1R3KR1 b gb - 1 1"},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    const std::string start = s->fen_text();
    const uint64_t key = s->hash_key;
    ASSERT_TRUE(play(*s, c.move)) << c.fen << " " << c.move;
    EXPECT_TRUE(s->validate()) << c.move;
    EXPECT_EQ(s->fen_text(), c.after) << c.fen << " " << c.move;
    EXPECT_EQ(s->hash_key, position(c.after)->hash_key) << c.fen << " " << c.move;
    s->undo_move();
    EXPECT_TRUE(s->validate()) << c.move;
    EXPECT_EQ(s->fen_text(), start);
    EXPECT_EQ(s->hash_key, key);
  }
  // A king's step to the c-file stays a step where castling could go there too.
  auto s = position("4k3/8/8/8/8/8/8/RK6 w A - 0 1");
  ASSERT_TRUE(play(*s, "b1c1"));
  EXPECT_EQ(s->fen_text(), "4k3/8/8/8/8/8/8/R1K5 b - - 1 1");
}

TEST(MakeMove, CapturedHeadComesBackSecond) {
  auto s = position("4k3/8/8/8/8/2n5/8/1N2K1N1 b - - 0 1");
  EXPECT_EQ(list_text(*s, WKNIGHT), "b1 g1");
  ASSERT_TRUE(play(*s, "c3b1"));
  EXPECT_EQ(list_text(*s, WKNIGHT), "g1");
  s->undo_move();
  EXPECT_EQ(list_text(*s, WKNIGHT), "g1 b1");
  EXPECT_TRUE(s->validate());
}

TEST(MakeMove, PromotionAndUndo) {
  auto s = position("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  uint64_t key = s->hash_key, pawns = s->pawn_hash_key;
  int score = s->pcsq_score[WHITE];
  ASSERT_TRUE(play(*s, "a7b8q"));
  EXPECT_EQ(s->board[B8], WQUEEN);
  EXPECT_EQ(s->pawn_count[WHITE], 0);
  EXPECT_EQ(s->piece_material[WHITE], 9);
  EXPECT_EQ(s->piece_material[BLACK], 0);
  EXPECT_EQ(s->pawn_hash_key, 0u);
  EXPECT_TRUE(s->validate());
  s->undo_move();
  EXPECT_EQ(s->hash_key, key);
  EXPECT_EQ(s->pawn_hash_key, pawns);
  EXPECT_EQ(s->pcsq_score[WHITE], score);
  EXPECT_EQ(s->board[B8], BKNIGHT);
  EXPECT_TRUE(s->validate());
}

TEST(MakeMove, CheckStatus) {
  struct Case {
    const char* fen;
    const char* move;
    int checks;
    Square square;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", 0, 0},
      {"4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", "f5d6", 1, 0},
      // Bishop leaves the line between its rook and the king.
      {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", "e4c6", 3, E1},  // and checks itself
      {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", "e4b7", 2, E1},
      {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", "e4f5", 2, E1},
      {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e4d6", 3, E1},
      {"4k3/8/8/8/8/8/4R3/K3R3 w - - 0 1", "e2e5", 1, 0},  // moving along the line
      // Promotion with the pawn's own square on the line.
      {"8/1P6/8/8/8/8/8/1k2K3 w - - 0 1", "b7b8q", 1, 0},
      {"8/1P6/8/8/8/8/8/1k2K3 w - - 0 1", "b7b8n", 0, 0},
      {"2r5/1P6/k7/8/8/8/8/4K3 w - - 0 1", "b7c8q", 1, 0},
      // En passant opening the rank, and never the file of the captured pawn.
      {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", "e5d6", 2, A5},
      {"8/8/8/R3Pp1k/8/8/8/4K3 w - f6 0 1", "e5f6", 2, A5},
      {"3k4/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 0, 0},
      {"7k/8/8/3pP3/8/8/8/B3K3 w - d6 0 1", "e5d6", 2, A1},  // the capturing pawn discovers
      {"8/8/8/k2pP3/8/8/8/4K2B w - d6 0 1", "e5d6", 0, 0},
      {"6k1/8/8/3pP3/8/8/B7/4K3 w - d6 0 1", "e5d6", 2, A2},  // opened diagonal
      // The capturing pawn opens the file and the captured one a diagonal:
      // two other men check, which counts as a double check.
      {"B3R3/8/8/3pP3/4k3/8/8/7K w - d6 0 1", "e5d6", 3, A8},
      // Castling rook checks.
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 2, F1},
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 2, D1},
      {"8/8/8/8/8/8/8/R3K1k1 w Q - 0 1", "e1c1", 2, D1},  // along the rank past e1
      {"5k2/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", 2, F1},    // the king stays on g1
      {"8/8/8/8/8/8/8/1R3K1k w B - 0 1", "f1b1", 2, D1},   // through the king's old square
      {"8/8/8/8/8/8/8/QR2K2k w B - 0 1", "e1b1", 2, D1},   // the queen shut out by the king
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    ASSERT_TRUE(play(*s, c.move)) << c.fen << " " << c.move;
    EXPECT_EQ(s->hstack[0].checks, c.checks) << c.fen << " " << c.move;
    EXPECT_EQ(s->hstack[0].check_square, c.square) << c.fen << " " << c.move;
  }
}

TEST(MakeMove, CopyFromKeepsListOrder) {
  auto src = position("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(play(*src, "e5d7 e8d7 a2a4 b4a3"));
  auto dst = position(START_FEN);
  dst->copy_from(*src);
  EXPECT_TRUE(dst->validate());
  for (int c = 1; c <= 12; c++) EXPECT_EQ(list_text(*dst, c), list_text(*src, c)) << c;
  EXPECT_EQ(dst->hash_key, src->hash_key);
  EXPECT_EQ(dst->hply, 4);
  EXPECT_EQ(dst->hstack[3].move, src->hstack[3].move);
  // The copy plays on without touching the source.
  dst->undo_move();
  EXPECT_TRUE(dst->validate());
  EXPECT_EQ(dst->board[A4], WPAWN);
  EXPECT_EQ(dst->board[B4], BPAWN);
  EXPECT_EQ(src->board[A3], BPAWN);
}

// The shortcut legality test after a move from a position not in check: only
// the line through the vacated square is looked at, except after king moves
// and en passant, which clear or cross other lines.
TEST(MakeMove, MoverKingAttacked) {
  struct Case {
    const char* fen;
    const char* setup;  // two legal moves, so the history knows the check state
    Move move;
    int exposed;
  } const cases[] = {
      // En passant takes both pawns off the fifth rank between king and rook.
      {"8/2p5/1K6/1P5r/8/8/8/7k w - - 0 1", "b6a5 c7c5", make_move(B5, C6, WPAWN, BPAWN, 0, MOVE_EP), 1},
      {"8/2p5/1K6/1P5r/8/8/8/7k w - - 0 1", "b6a6 c7c5", make_move(B5, C6, WPAWN, BPAWN, 0, MOVE_EP), 0},
      // A pinned knight leaves the file; a pinned rook moves along it.
      {"k3r3/8/8/8/8/4N3/8/4K2R w - - 0 1", "h1h2 a8b8", make_move(E3, C4, WKNIGHT), 1},
      {"k3r3/8/8/8/8/4R3/8/4K2R w - - 0 1", "h1h2 a8b8", make_move(E3, E5, WROOK), 0},
      // Capturing the pinner; a king stepping onto an attacked square.
      {"k3r3/8/8/8/8/4R3/8/4K2R w - - 0 1", "h1h2 a8b8", make_move(E3, E8, WROOK, BROOK), 0},
      {"k7/8/8/8/8/8/3r4/4K2R w - - 0 1", "h1h3 a8b8", make_move(E1, E2, WKING), 1},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    ASSERT_TRUE(play(*s, c.setup)) << c.fen;
    ASSERT_FALSE(s->in_check()) << c.fen;
    s->do_move(c.move);
    EXPECT_EQ(s->attacked(s->player, s->king_square(s->opponent)), c.exposed) << c.fen;
    EXPECT_EQ(s->mover_king_attacked(false), c.exposed) << c.fen;
  }
}
