// The search record's copies: a split-point copy carries the ply and the
// shared part of the records above the node; a search root starts afresh.
#include <gtest/gtest.h>

#include <memory>

#include "search/searcher.h"

TEST(Searcher, SplitCopyTakesThePlyAndTheSharedRecords) {
  auto src = std::make_unique<Searcher>();
  src->set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  src->do_move(make_move(E1, D1, WKING));
  src->ply = 2;
  src->stack[1].killer[0] = 1234;
  src->stack[2].depth = 77;
  src->stack[3].depth = 55;  // below the node: not copied
  src->stack[2].bad_start = 9;  // the thread's own part: not copied
  auto dst = std::make_unique<Searcher>();
  dst->set_start_position();
  dst->stack[3].depth = 3;
  dst->copy_from(*src);
  EXPECT_TRUE(dst->validate());
  EXPECT_EQ(dst->hash_key, src->hash_key);
  EXPECT_EQ(dst->hply, 1);
  EXPECT_EQ(dst->ply, 2);
  EXPECT_EQ(dst->pstack, dst->stack + 2);
  EXPECT_EQ(dst->stack[1].killer[0], 1234u);
  EXPECT_EQ(dst->stack[2].depth, 77);
  EXPECT_EQ(dst->stack[3].depth, 3);
  EXPECT_EQ(dst->stack[2].bad_start, 0);
}

TEST(Searcher, RootStartsAfresh) {
  Position game;
  game.set_start_position();
  auto s = std::make_unique<Searcher>();
  s->set_fen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  s->ply = 3;
  s->pstack = s->stack + 3;
  s->stack[0].killer[0] = 99;
  s->stack[0].eval.eval_score = 40;
  s->set_root(game);
  EXPECT_TRUE(s->validate());
  EXPECT_EQ(s->hash_key, game.hash_key);
  EXPECT_EQ(s->ply, 0);
  EXPECT_EQ(s->pstack, s->stack);
  EXPECT_EQ(s->stack[0].killer[0], 0u);
  EXPECT_EQ(s->stack[0].eval.eval_score, 0);
}
