// Quiescence search: captures that do not lose material, every evasion when in
// check, and for a short while quiet checks that do not hang the checker. The
// static evaluation is the stand-pat score. One loop walks the explicit stack;
// it never probes the hash table and never stops for abort_search.
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/search_stats.h"

// Node entry; true when the node already has its result.
bool Searcher::qsearch_enter() {
  PlyRecord* n = pstack;
  n->gen_stage = 0;
  n->pv_length = ply;
  n->best_score = -SCORE_INFINITY;
  n->best_move = 0;
  n->legal_moves = 0;
  bump(search_stats.nodes);
  bump(search_stats.qnodes);

  if (n->alpha > mate_limit(ply)) {
    n->best_score = n->alpha;
    return true;
  }
  if (is_draw()) {
    n->best_score = 0;
    return true;
  }
  if (ply >= MAX_PLY - 1) {
    n->best_score = evaluate_node(EVAL_FULL);
    return true;
  }
  int bitbase_score;
  if (bitbase_hit(bitbase_score)) {
    n->bound = bound_of(bitbase_score, n->alpha, n->beta);
    n->best_score = bitbase_score;
    // A quiescence node has no depth of its own left: draft 0.
    tt_store(player, 0, ply, hash_key, n->bound, bitbase_score, 0, 0);
    return true;
  }
  if (in_check()) return false;  // no stand pat: every evasion is searched

  int s = evaluate_node(n->after_null ? EVAL_LAZY_ONLY : EVAL_LAZY_ALLOWED);
  n->best_score = s;
  if (s > n->alpha) {
    if (s >= n->beta) return true;
    n->alpha = s;
  }
  // A king under heavy attack is worth a look at checks even when the budget
  // ran out, as long as we are not already well ahead.
  int danger = player == WHITE ? EVAL_FLAG_BLACK_KING_DANGER : EVAL_FLAG_WHITE_KING_DANGER;
  if (2 * iteration_depth.load(std::memory_order_relaxed) >= ply &&
      n->alpha <= QS_KING_ATTACK_ALPHA && n->check_budget <= 0 && (n->eval.eval_flags & danger))
    n->check_budget += QS_CHECK_BUDGET;
  return false;
}

namespace {
// What the loop does next with the record at pstack, as in the main search.
enum QAction { Q_ENTER, Q_MOVE_LOOP, Q_CHILD_DONE, Q_RETURN };
}  // namespace

void Searcher::qsearch() {
  const int entry_ply = ply;
  QAction action = Q_ENTER;
  for (;;) {
    PlyRecord* n = pstack;
    switch (action) {
      case Q_ENTER:
        action = qsearch_enter() ? Q_RETURN : Q_MOVE_LOOP;
        break;

      case Q_MOVE_LOOP: {
        Move m = next_qmove();
        if (m == 0) {
          if (in_check() && n->legal_moves == 0) n->best_score = mated_score(ply);
          action = Q_RETURN;
          break;
        }
        const bool evading = in_check();
        do_move(m);
        prefetch_eval_entry(hash_key);
        if (mover_king_attacked(evading)) {
          undo_move();
          break;
        }
        n->legal_moves++;
        PlyRecord* c = n + 1;
        c->alpha = -n->beta;
        c->beta = -n->alpha;
        c->check_budget = n->check_budget - QS_CHECK_BUDGET;
        c->after_null = n->after_null;
        // A forced reply keeps the line sharp: give it more plies of checks.
        if (evading && n->count == 1) c->check_budget += QS_SINGLE_REPLY_BONUS;
        else if (evading && n->count == 2) c->check_budget += QS_DOUBLE_REPLY_BONUS;
        ply++;
        pstack++;
        action = Q_ENTER;
        break;
      }

      case Q_CHILD_DONE: {
        PlyRecord* c = n + 1;
        const int a = -c->best_score;
        action = Q_MOVE_LOOP;
        if (a > n->best_score) {
          n->best_score = a;
          n->best_move = n->current_move;
        }
        if (a > n->alpha) {
          if (a >= n->beta) {
            action = Q_RETURN;
            break;
          }
          n->alpha = a;
          n->pv[ply] = n->current_move;
          for (int j = ply + 1; j < c->pv_length; j++) n->pv[j] = c->pv[j];
          n->pv_length = c->pv_length;
        }
        break;
      }

      case Q_RETURN:
        if (ply == entry_ply) return;
        ply--;
        pstack--;
        undo_move();
        action = Q_CHILD_DONE;
        break;
    }
  }
}
