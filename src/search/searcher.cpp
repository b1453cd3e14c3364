// Construction and copies of a search record.
#include "search/searcher.h"

#include <cstring>

#include "search/strength_level.h"

Searcher::Searcher() {
  std::memset(static_cast<void*>(stack), 0, sizeof stack);
  pstack = stack;
}

void Searcher::set_root(const Position& game) {
  Position::copy_from(game);
  // The piece-square table may have changed since the game's sums were kept.
  recount_pcsq();
  ply = 0;
  pstack = stack;
  static_cast<PlyShared&>(stack[0]) = PlyShared{};
}

void Searcher::copy_from(const Searcher& src) {
  Position::copy_from(src);
  ply = src.ply;
  pstack = stack + ply;
  eval_noise = src.eval_noise;
  noise_seed = src.noise_seed;
  for (int i = 0; i <= ply && i < MAX_PLY; i++)
    static_cast<PlyShared&>(stack[i]) = static_cast<const PlyShared&>(src.stack[i]);
}

int Searcher::evaluate_node(int mode) {
  int score;
  if (mode != EVAL_LAZY_ALLOWED || pstack == stack) {
    score = ::evaluate(*this, pstack->eval, mode);
  } else {
    const LazyCut cut{pstack[-1].eval, pstack->alpha, pstack->beta};
    score = ::evaluate(*this, pstack->eval, mode, &cut);
  }
  // A strength level sees each position a little off, the same way all game.
  if (eval_noise) score += level_noise(hash_key ^ uint64_t(player), noise_seed, eval_noise);
  return score;
}
