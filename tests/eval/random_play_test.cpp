// Colour symmetry and cache consistency over positions reached by random
// legal play from the start position.
#include <memory>
#include <random>

#include "eval_fixture.h"

namespace {

class RandomPlayTest : public EvalTest {};

TEST_F(RandomPlayTest, MirroredPositionsAndWarmCachesScoreTheSame) {
  // A fixed seed replays the same games on each run, so a reported game and move can be
  // reproduced.
  std::mt19937 rng(20261222);
  auto mirrored = std::make_unique<Position>();
  int checked = 0;
  // The cap is tested only between games: one begun at 599 may still add 80.
  for (int game = 0; game < 12 && checked < 600; game++) {
    Position& p = pos(START_FEN);
    for (int move = 0; move < 80; move++) {
      MoveList list;
      const int legal = p.gen_legal_moves(list);
      // Leaving on zero legal moves also keeps the modulo below from dividing by zero.
      if (legal == 0 || p.fifty >= 100) break;
      p.do_move(list.moves[rng() % legal]);

      eval_cache_clear();
      const int cold = evaluate(p, r, EVAL_FULL);
      EXPECT_EQ(evaluate(p, r, EVAL_FULL), cold) << "warm evaluation hash, game " << game;
      // Resizing drops the cached scores but leaves the pawn hash filled.
      eval_hash_resize(1 << 12);
      EXPECT_EQ(evaluate(p, r, EVAL_FULL), cold) << "warm pawn hash, game " << game;

      mirrored->copy_from(p);
      mirrored->mirror();
      eval_cache_clear();
      // Scores are from the mover's view, so swapping colours keeps the sign.
      EXPECT_EQ(evaluate(*mirrored, r, EVAL_FULL), cold) << "mirror, game " << game << " move " << move;
      checked++;
    }
  }
  EXPECT_GE(checked, 300);
}

}  // namespace
