// When a node asks the endgame bitbases. Near the root a probe is worth its
// cost only right after a capture, a promotion or a pawn move, since a quiet
// move keeps the ending the parent already had a chance to look up; five-man
// positions, the library's largest, are looked up only in the first two
// thirds of the iteration's depth.
#include "search/searcher.h"
#include "eval/bitbase.h"
#include "search/search_run.h"
#include "search/search_stats.h"

bool Searcher::bitbase_hit(int& score) {
  if (!run->settings.egbb_loaded || all_man_count > EGBB_MAX_MEN) return false;
  const int depth = run->iteration_depth.load(std::memory_order_relaxed);
  if (all_man_count == EGBB_MAX_MEN && ply > 2 * depth / 3) return false;
  if (ply < depth / 2) {
    const Move last = hply > 0 ? hstack[hply - 1].move : 0;
    const bool changes_ending =
        move_is_capture(last) || move_promotion(last) || piece_kind[move_piece(last)] == PAWN;
    if (!changes_ending) return false;
  }
  if (!probe_bitbase(*this, score)) return false;
  bump(run->stats.tbhits);
  // The library counts from this node; the search counts from the root.
  if (score > 0) score -= 100 * (ply + 1);
  else if (score < 0) score += 100 * (ply + 1);
  return true;
}
