#include <gtest/gtest.h>

#include <cstring>

#include "board/pcsq.h"
#include "board/position.h"
#include "board_fixture.h"

// The index is target minus origin, so it can be negative. step is the stride along a shared line,
// or 0 when there is none: 119 is 7 * 17, so its step is 17. flags has one bit per kind of
// attacker: 0x01 king, 0x02 queen, 0x04 rook, 0x08 bishop, 0x10 knight, 0x20 white pawn, 0x40
// black pawn. A diff of 17 gives 0x01 + 0x02 + 0x08 + 0x20 = 0x2B; 35 is neither a line nor a
// knight jump and gives 0.
TEST(AttackTable, Rows) {
  struct Row {
    int diff, step, flags;
  } rows[] = {
      {33, 0, 0x10},   {16, 16, 0x07}, {32, 16, 0x06}, {17, 17, 0x2B},
      {-15, -15, 0x4B}, {119, 17, 0x0A}, {18, 0, 0x10},  {2, 1, 0x06},
      {-1, -1, 0x07},  {15, 15, 0x2B}, {-17, -17, 0x4B}, {0, 0, 0},
      {-119, -17, 0x0A}, {112, 16, 0x06}, {7, 1, 0x06},  {34, 17, 0x0A}, {35, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(attack_table[r.diff].step, r.step) << r.diff;
    EXPECT_EQ(attack_table[r.diff].flags, r.flags) << r.diff;
  }
}

TEST(Pcsq, Values) {
  // Black's values are White's read on the flipped rank, so a black knight on a8 scores like a
  // white one on a1.
  EXPECT_EQ(pcsq[WKNIGHT][A1], 305);
  EXPECT_EQ(pcsq[BKNIGHT][A8], 305);
  EXPECT_EQ(pcsq[WPAWN][D2], 95);
  EXPECT_EQ(pcsq[BPAWN][D7], 95);
  EXPECT_EQ(pcsq[WQUEEN][D4], 980);
  EXPECT_EQ(pcsq[BBISHOP][C5], 325);  // read at c4
  EXPECT_EQ(pcsq[WROOK][H5], 494);
  EXPECT_EQ(pcsq[BPAWN][E2], 134);    // rank 7 from Black's side
  for (Square s = 0; s < 128; s++) {
    EXPECT_EQ(pcsq[WKING][s], 0);
    EXPECT_EQ(pcsq[BKING][s], 0);
    EXPECT_EQ(pcsq[EMPTY][s], 0);
  }
}

TEST(InitPosition, StartPosition) {
  auto owner = position(START_FEN);
  Position& s = *owner;
  ASSERT_TRUE(s.validate());
  EXPECT_EQ(s.pawn_count[WHITE], 8);
  EXPECT_EQ(s.pawn_count[BLACK], 8);
  // Pawns and king are left out: 9 + 2 * 5 + 2 * 3 + 2 * 3 = 31.
  EXPECT_EQ(s.piece_material[WHITE], 31);
  EXPECT_EQ(s.piece_material[BLACK], 31);
  EXPECT_EQ(s.all_man_count, 32);
  EXPECT_EQ(s.man_count[WKNIGHT], 2);
  EXPECT_EQ(s.pcsq_score[WHITE], s.pcsq_score[BLACK]);
  EXPECT_EQ(s.castle, 15);
  EXPECT_EQ(s.hply, 0);
  EXPECT_EQ(s.king_square(WHITE), E1);
  EXPECT_EQ(s.king_square(BLACK), E8);
  EXPECT_EQ(list_text(s, WROOK), "a1 h1");
  EXPECT_EQ(list_text(s, WKNIGHT), "b1 g1");
  // This order fits a scan from the a-file where the first man stays at the head and each later
  // one is linked in right behind it, so b2 ends up last.
  EXPECT_EQ(list_text(s, WPAWN), "a2 h2 g2 f2 e2 d2 c2 b2");
  EXPECT_EQ(list_text(s, BPAWN), "a7 h7 g7 f7 e7 d7 c7 b7");
  EXPECT_EQ(list_text(s, BQUEEN), "d8");
  EXPECT_EQ(s.plist[EMPTY], nullptr);
  EXPECT_EQ(s.plist[EDGE], nullptr);
}

TEST(InitPosition, HashKeys) {
  auto w = position("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  auto b = position("4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(w->hash_key, b->hash_key);  // side to move is not hashed
  EXPECT_EQ(w->pawn_hash_key, b->pawn_hash_key);

  // Only the en-passant file is hashed: e3 (Black to move) and e6 (White to
  // move) with the same men give one key.
  auto e3 = position("4k3/8/8/4p3/4P3/8/8/4K3 b - e3 0 1");
  auto e6 = position("4k3/8/8/4p3/4P3/8/8/4K3 w - e6 0 1");
  auto none = position("4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(e3->epsquare, E3);
  EXPECT_EQ(e6->epsquare, E6);
  EXPECT_EQ(e3->hash_key, e6->hash_key);
  // File e has index 4. Without an en-passant square no ep_key is mixed in, so this one XOR is the
  // whole difference.
  EXPECT_EQ(none->hash_key ^ ep_key[4], e3->hash_key);
  // The pawn key holds pawn terms alone: kings, castling rights and the en-passant file stay out
  // of it.
  EXPECT_EQ(e3->pawn_hash_key,
            piece_key[WPAWN][sq64(E4)] ^ piece_key[BPAWN][sq64(E5)]);

  // No rights still hashes castle_key[0].
  uint64_t men = piece_key[BKING][sq64(E8)] ^ piece_key[WKING][sq64(E1)];
  EXPECT_EQ(position("4k3/8/8/8/8/8/8/4K3 w - - 0 1")->hash_key, men ^ castle_key[0]);
}

TEST(SetFen, Fields) {
  auto s = position(START_FEN);
  EXPECT_EQ(s->player, WHITE);
  EXPECT_EQ(s->opponent, BLACK);

  struct Case {
    const char* fen;
    int castle;
  } rights[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kQ - 0 1", 6},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w x - 0 1", 0},
  };
  for (const Case& c : rights) EXPECT_EQ(position(c.fen)->castle, c.castle) << c.fen;

  s->set_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(s->epsquare, 36);
  EXPECT_EQ(s->board[E4], WPAWN);
  EXPECT_EQ(s->player, BLACK);
  s->set_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR x KQkq - 0 1");
  EXPECT_EQ(s->player, BLACK);  // unknown side letter keeps the side
  EXPECT_EQ(s->opponent, WHITE);
  EXPECT_EQ(s->epsquare, 0);

  s->set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 12");
  EXPECT_EQ(s->fifty, 37);
  s->set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(s->fifty, 0);
  s->fifty = 9;
  s->set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;");
  EXPECT_EQ(s->fifty, 9);  // no number there: the clock stays
  s->set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ");
  EXPECT_EQ(s->fifty, 0);

  s->set_fen("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");  // 4P3 puts the pawn on e4
  EXPECT_EQ(s->board[E4], WPAWN);
  EXPECT_EQ(s->all_man_count, 3);
  s->set_fen("4k3/8/8/8/____P___/8/8/4K3 w - - 0 1");
  EXPECT_EQ(s->board[E4], WPAWN);
  EXPECT_EQ(s->all_man_count, 3);
}

// The square is kept only if the pawn that made the double step is there: with White to move, e6
// needs a black pawn on e5. A pawn able to capture is not required, as HashKeys keeps e3 with no
// black pawn beside e4.
TEST(SetFen, EnPassantFieldNeedsThePassedPawn) {
  struct Case {
    const char* fen;
    Square ep;
  } cases[] = {
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", E6},
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", 0},       // no pawn passed e6
      {"4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", 0},      // wrong side to move
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1", 0},      // wrong rank
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - z6 0 1", 0},      // bad letter acts as "-"
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e9 0 1", 0},      // bad digit
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e", 0},           // cut inside the field
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    EXPECT_EQ(s->epsquare, c.ep) << c.fen;
    EXPECT_TRUE(s->validate()) << c.fen;
  }
}

// Every text is copied into a buffer of exactly its length, so a read past
// the terminator shows up under the address sanitizer.
TEST(SetFen, GarbageAndTruncatedText) {
  const char* texts[] = {
      "",
      "k",
      "K7/k",
      "4k3/8/8/8/8/8/8/4K3",
      "4k3/8/8/8/8/8/8/4K3 ",
      "4k3/8/8/8/8/8/8/4K3 w",
      "4k3/8/8/8/8/8/8/4K3 w K",
      "4k3/8/8/8/8/8/8/4K3 w - e",
      "4k3/8/8/8/8/8/8/4K3 w - - 1",
      "4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999",
      "rnbqkbnrrrrrrrrrrrrr/pppppppppppppppppppp/9/99/8/8/PPPPPPPPPPPP/RNBQKBNRRRRRRRRR w KQkq - 0 1",
      "88888888/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w",
      "\x01\x7f\xff\xfe/////////////////     ",
      "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
      "kK", "Kk w KQkq h3 0 1",
  };
  for (const char* t : texts) {
    // Each text starts from a fresh valid position. A refused text leaves it alone and an accepted
    // one replaces it, so validate() must hold either way and the result of set_fen() is not
    // compared.
    auto s = position(START_FEN);
    std::vector<char> buf(t, t + std::strlen(t) + 1);
    s->set_fen(buf.data());
    EXPECT_TRUE(s->validate()) << t;
  }
}

TEST(SetFen, OverlongRankStaysInItsRank) {
  auto s = position("rnbqkbnrQQQ/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_TRUE(s->validate());
  auto start = position(START_FEN);
  EXPECT_EQ(s->hash_key, start->hash_key);
  EXPECT_EQ(s->man_count[WQUEEN], 1);

  // The ninth pawn and the second extra knight fall past the h-file and are dropped instead of
  // spilling into the next rank. White has only seven pawns here, which leaves room for a third
  // knight under the material limit.
  s->set_fen("rnbqkbnr/pppppppp/7NN/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(s->board[H6], WKNIGHT);
  EXPECT_EQ(s->man_count[WKNIGHT], 3);
  EXPECT_EQ(s->board[A5], EMPTY);

  // 4, K, 1 and R fill a1 to g1, so only h1 is left for the two nines.
  s->set_fen("4k3/8/8/8/8/8/8/4K1R99 w - - 0 1");  // digit runs past the end
  EXPECT_EQ(s->board[G1], WROOK);
  EXPECT_EQ(s->player, WHITE);
}

TEST(SetFen, ShortRankAndEarlyEnd) {
  // A '/' before a rank is full leaves its rest empty; the next rank reads normally.
  auto s = position("rnbqkbnr/ppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  ASSERT_TRUE(s->validate());
  EXPECT_EQ(s->pawn_count[BLACK], 3);
  EXPECT_EQ(s->board[D7], EMPTY);
  EXPECT_EQ(s->player, BLACK);
  EXPECT_EQ(s->castle, 15);
  // Text that stops inside the placement leaves the remaining ranks empty.
  s->set_fen("4k3/8/8/2K");
  ASSERT_TRUE(s->validate());
  EXPECT_EQ(s->king_square(WHITE), C5);
  EXPECT_EQ(s->all_man_count, 2);
  // A blank ends the placement: the fields after it are still read.
  s->set_fen("4k3/8/4K3 b - - 7 1");
  EXPECT_EQ(s->king_square(WHITE), E6);
  EXPECT_EQ(s->player, BLACK);
  EXPECT_EQ(s->fifty, 7);
}

// A refused text must leave the old position whole, which the key and the clock of 3 show. Besides
// one king a side, the limit is eight for pawns plus pieces beyond the starting set: 7 pawns and 2
// extra queens make 9 and are refused.
TEST(SetFen, RejectsImpossibleMaterial) {
  auto s = position("4k3/8/8/8/8/8/8/4K2R w K - 3 1");
  uint64_t key = s->hash_key;
  const char* bad[] = {"8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/8 w - - 0 1",
                       "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "garbage", "",
                       "QQQQkQQQ/QQQQQQQQ/8/8/8/8/8/4K3 w - - 0 1",      // 15 queens
                       "4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - - 0 1",          // 9 pawns
                       "3qk3/8/8/8/8/8/PPPPPPP1/QQQ1K3 w - - 0 1"};       // 7 pawns, 3 queens
  for (const char* t : bad) {
    EXPECT_FALSE(s->set_fen(t)) << t;
    EXPECT_EQ(s->hash_key, key) << t;
    EXPECT_EQ(s->fifty, 3) << t;
    EXPECT_TRUE(s->validate()) << t;
  }
  EXPECT_TRUE(s->set_fen(START_FEN));
  // Eight extra queens and no pawns just reach the limit. Black's king is attacked with White to
  // move, and that is no ground for refusal.
  EXPECT_TRUE(s->set_fen("QQQQkQQQ/QQ6/8/8/8/8/8/4K3 w - - 0 1"));  // nine queens
}

TEST(SetFen, EdgeMarkOnlyBlocks) {
  auto s = position("4k3/8/8/8/3Z4/8/8/4K3 w - - 0 1");
  ASSERT_TRUE(s->validate());
  // Z puts the EDGE code on a playable square. It belongs to neither side, so counts, lists and
  // the key ignore it.
  EXPECT_EQ(s->board[D4], EDGE);
  EXPECT_EQ(s->all_man_count, 2);
  EXPECT_EQ(s->man_count[EDGE], 0);
  EXPECT_EQ(s->plist[EDGE], nullptr);
  EXPECT_EQ(s->hash_key, position("4k3/8/8/8/8/8/8/4K3 w - - 0 1")->hash_key);
}

// Rights by rook: KQkq names the outermost rook of a wing, a file letter any
// rook; the text comes back in the form it was read (X-FEN naming an inner
// rook by its file). A right without its king or rook on the home rank, or
// two rooks for one wing, is refused and leaves the position as it was.
TEST(SetFen, CastlingFields) {
  struct Case {
    const char* fen;
    int castle;            // -1: refused
    Square rooks[4];       // WK, WQ, BK, BQ rook squares where held
    const char* written;   // the castling field fen_text gives
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, {H1, A1, H8, A8}, "KQkq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15, {H1, A1, H8, A8}, "HAha"},
      {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1", 15, {G1, E1, G8, E8}, "KQkq"},
      {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", 15, {G1, E1, G8, E8}, "GEge"},
      {"4k3/8/8/8/8/8/8/R1R1K2R w KC - 0 1", 3, {H1, C1, -1, -1}, "KC"},
      {"4k3/8/8/8/8/8/8/R1R1K2R w KQ - 0 1", 3, {H1, A1, -1, -1}, "KQ"},
      {"1r4kr/8/8/8/8/8/8/1R4KR w Bh - 0 1", 6, {-1, B1, H8, -1}, "Bh"},
      {"r3k3/8/8/8/8/8/8/1R2K2R w KQkq - 0 1", -1, {}, ""},   // no black rook on h8's wing
      {"r4k1r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15, {H1, A1, H8, A8}, "KQkq"},  // king f8
      {"4k3/8/8/8/8/8/4K3/R6R w K - 0 1", -1, {}, ""},         // king off its home rank
      {"4k3/8/8/8/8/8/8/4KR1R w FH - 0 1", -1, {}, ""},        // two rooks for one wing
      {"4k3/8/8/8/8/8/8/4K2R w D - 0 1", -1, {}, ""},          // no rook on d1
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", -1, {}, ""},          // no rook on the king's side
  };
  for (const Case& c : cases) {
    auto s = position(START_FEN);
    std::string error;
    const bool taken = s->set_fen(c.fen, &error);
    EXPECT_EQ(taken, c.castle >= 0) << c.fen;
    if (!taken) {
      EXPECT_FALSE(error.empty()) << c.fen;
      EXPECT_EQ(s->fen_text(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
      EXPECT_EQ(s->hash_key, position(START_FEN)->hash_key);
      continue;
    }
    EXPECT_TRUE(s->validate()) << c.fen;
    EXPECT_EQ(s->castle, c.castle) << c.fen;
    for (int i = 0; i < 4; i++) {
      if (c.castle >> i & 1) {
        EXPECT_EQ(s->castle_rules[i].rook_from, c.rooks[i]) << c.fen << " right " << i;
      }
    }
    const std::string fen = s->fen_text();
    EXPECT_EQ(fen.substr(fen.find(' ', fen.find(' ') + 1) + 1).substr(0, std::strlen(c.written)), c.written)
        << c.fen;
    // The written text reads back as the same position.
    EXPECT_EQ(position(fen.c_str())->hash_key, s->hash_key) << fen;
  }
  // Both forms of one set of rights are one position; the standard rights
  // keep the standard key, and the same men with a right for another rook do not.
  EXPECT_EQ(position(cases[0].fen)->hash_key, position(cases[1].fen)->hash_key);
  EXPECT_EQ(position(cases[2].fen)->hash_key, position(cases[3].fen)->hash_key);
  EXPECT_NE(position(cases[4].fen)->hash_key, position(cases[5].fen)->hash_key);
  EXPECT_EQ(position(START_FEN)->fen_text(), START_FEN);
}

TEST(Mirror, StartAndInvolution) {
  auto s = position(START_FEN);
  uint64_t key = s->hash_key;
  s->mirror();
  ASSERT_TRUE(s->validate());
  EXPECT_EQ(s->player, BLACK);
  EXPECT_EQ(s->castle, 15);
  EXPECT_EQ(s->hash_key, key);

  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq - 0 1",
      "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 5 1",
      "8/2p5/3p4/KP5r/1R3pZk/8/4P1P1/8 b - - 0 1",
      "1r4kr/8/8/8/8/8/8/1R4KR w HBb - 0 1",
  };
  for (const char* f : fens) {
    auto a = position(f);
    auto m = position(f);
    m->mirror();
    ASSERT_TRUE(m->validate()) << f;
    EXPECT_EQ(m->player, 1 - a->player);
    EXPECT_EQ(m->pawn_count[WHITE], a->pawn_count[BLACK]);
    EXPECT_EQ(m->pcsq_score[WHITE], a->pcsq_score[BLACK]);
    m->mirror();
    EXPECT_TRUE(m->validate()) << f;
    for (Square sq = 0; sq < 128; sq++) EXPECT_EQ(m->board[sq], a->board[sq]) << f << " " << sq;
    EXPECT_EQ(m->player, a->player);
    EXPECT_EQ(m->castle, a->castle);
    EXPECT_EQ(m->epsquare, a->epsquare);
    EXPECT_EQ(m->fifty, a->fifty);
    EXPECT_EQ(m->hash_key, a->hash_key);
    EXPECT_EQ(m->hply, 0);
  }
  auto k = position(fens[0]);
  k->mirror();
  EXPECT_EQ(k->castle, CASTLE_WQ | CASTLE_BK);
  auto e = position(fens[1]);
  e->mirror();
  EXPECT_EQ(e->epsquare, E3);
}

// The parser knows no board, so it fills in only the squares and a colourless promotion kind: e1g1
// gets no castling flag, and pseudo_legal_move() in the exchange tests matches such a word by its
// low 16 bits. 0 means the text is not a move.
TEST(MoveText, ParseTypedMoves) {
  struct Case {
    const char* text;
    Move move;
  } cases[] = {
      {"e2e4", make_move(E2, E4, 0)},   {"E2E4", make_move(E2, E4, 0)},
      {"e7e8q", make_move(E7, E8, 0, 0, QUEEN)}, {"e7e8Q", make_move(E7, E8, 0, 0, QUEEN)},
      {"a2a1n", make_move(A2, A1, 0, 0, KNIGHT)}, {"h7h8r", make_move(H7, H8, 0, 0, ROOK)},
      {"b7b8b", make_move(B7, B8, 0, 0, BISHOP)}, {"b7b8k", make_move(B7, B8, 0)},
      {"e1g1", make_move(E1, G1, 0)}, {"e2e4+", make_move(E2, E4, 0)},
      {"Ng1f3", 0}, {"e2-e4", 0}, {"e2e", 0}, {"", 0}, {"i2i4", 0}, {"e0e4", 0}, {"e2e9", 0},
  };
  for (const Case& c : cases) {
    std::vector<char> buf(c.text, c.text + std::strlen(c.text) + 1);
    EXPECT_EQ(parse_move_text(buf.data()), c.move) << c.text;
  }
  // This must be a writable array, because the parser changes the text it is given.
  char typed[] = "E2E4Q";
  parse_move_text(typed);
  EXPECT_STREQ(typed, "e2e4q");  // the caller's letters are lowered in place
}

// Piece and promotion letters are capitals for both colours, and pawns get none. Castling is
// written as the king's move, and en passant looks like any other capture.
TEST(MoveText, WriteMoves) {
  struct Case {
    Move move;
    const char* text;
  } cases[] = {
      {make_move(E2, E4, WPAWN), "e2-e4"},
      {make_move(G1, F3, WKNIGHT), "Ng1-f3"},
      {make_move(E5, D6, WPAWN, BPAWN, 0, MOVE_EP), "e5xd6"},
      {CASTLE_MOVE_WK, "Ke1-g1"},
      {CASTLE_MOVE_BK, "Ke8-g8"},
      {CASTLE_MOVE_BQ, "Ke8-c8"},
      {make_move(B7, A8, WPAWN, BROOK, WKNIGHT), "b7xa8=N"},
      {make_move(B2, A1, BPAWN, WROOK, BKNIGHT), "b2xa1=N"},
      {make_move(E2, E1, BPAWN, 0, BQUEEN), "e2-e1=Q"},
      {make_move(D8, H4, BQUEEN), "Qd8-h4"},
  };
  for (const Case& c : cases) EXPECT_EQ(move_text(c.move), c.text);
  // Two characters and the terminator.
  char buf[3];
  square_to_text(H8, buf);
  EXPECT_STREQ(buf, "h8");
}

TEST(PositionText, Printing) {
  auto s = position("4k3/8/8/8/3Z4/8/8/R3K3 w Q - 0 1");
  EXPECT_EQ(s->board_text(),
            "\n\t____k___\n\t________\n\t________\n\t________\n\t___Z____\n"
            "\t________\n\t________\n\tR___K___\n");
  // The flags print as their raw masked bits, not as 0 or 1: 268435456 is 1 << 28, and the
  // castling value below is 1 << 29.
  EXPECT_EQ(move_fields_text(make_move(E5, D6, WPAWN, BPAWN, 0, MOVE_EP)),
            "e5 d6 P p _ ep = 268435456 cst=0");
  EXPECT_EQ(move_fields_text(CASTLE_MOVE_BQ), "e8 c8 k _ _ ep = 0 cst=536870912");
  // Here letter case shows the colour, so the promoted black knight prints as n where move_text()
  // writes N.
  EXPECT_EQ(move_fields_text(make_move(B2, A1, BPAWN, WROOK, BKNIGHT)), "b2 a1 p R n ep = 0 cst=0");
}
