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

namespace {

inline int plain_evaluation(Searcher& s, int mode) {
  if (mode != EVAL_LAZY_ALLOWED || s.pstack == s.stack) return ::evaluate(s, s.pstack->eval, mode);
  const LazyCut cut{s.pstack[-1].eval, s.pstack->alpha, s.pstack->beta};
  return ::evaluate(s, s.pstack->eval, mode, &cut);
}

// A strength level sees each position a little off, the same way all game.
// Out of line: the full engine's path keeps its one test.
[[gnu::noinline]] int noisy_evaluation(Searcher& s, int mode) {
  return eval_bounded(plain_evaluation(s, mode) +
                      level_noise(s.hash_key ^ uint64_t(s.player), s.noise_seed, s.eval_noise));
}

}  // namespace

int Searcher::evaluate_node(int mode) {
  if (eval_noise) [[unlikely]] return noisy_evaluation(*this, mode);
  return plain_evaluation(*this, mode);
}
