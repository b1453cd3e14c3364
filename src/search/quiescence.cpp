// Quiescence search: captures that do not lose material, every evasion when in
// check, and for a short while quiet checks that do not hang the checker. The
// static evaluation is the stand-pat score. One loop walks the explicit stack;
// it never probes the hash table. Its nodes count toward the input poll like
// any others, and a stopped search unwinds it at once: a capture sequence
// with many promotions can run for seconds.
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/node_entry.h"
#include "search/search_run.h"
#include "search/search_params.h"
#include "search/search_stats.h"
#include "search/threads.h"

// Node entry; true when the node already has its result.
bool Searcher::qsearch_enter() {
  PlyRecord* n = pstack;
  start_node();
  SearchStats& stats = run->stats;
  bump(stats.nodes);
  bump(stats.qnodes);
  if (node_decided()) return true;
  // The poll test costs more than a quiescence node: made every few hundred.
  if ((stats.qnodes.own() & (QS_POLL_STEP - 1)) == 0 && poll_due()) return true;  // the score no longer counts
  // No table probe here; a bitbase answer is stored at draft 0, as a
  // quiescence node has no depth of its own left.
  if (bitbase_decides(0)) return true;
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
  if (2 * run->iteration_depth.load(std::memory_order_relaxed) >= ply &&
      n->alpha <= QS_KING_ATTACK_ALPHA && n->check_budget <= 0 && (n->eval.eval_flags & danger))
    n->check_budget += QS_CHECK_BUDGET;
  return false;
}

int Searcher::qsearch_below_root() {
  ply = 1;
  pstack = stack + 1;
  PlyRecord& n = stack[1];
  n.alpha = -SCORE_INFINITY;
  n.beta = SCORE_INFINITY;
  n.depth = 0;
  n.check_budget = QS_CHECK_BUDGET;
  n.after_null = 0;
  qsearch();
  ply = 0;
  pstack = stack;
  return n.best_score;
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
        // The picker's stage tells whether the node is in check.
        const bool evading = n->gen_stage == QSTAGE_EVASIONS;
        if (m == 0) {
          if (evading && n->legal_moves == 0) n->best_score = mated_score(ply);
          action = Q_RETURN;
          break;
        }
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
        if (stop.load(std::memory_order_relaxed) || run->abort_search.load(std::memory_order_relaxed)) {
          action = Q_RETURN;
          break;
        }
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
          set_pv(*n, ply, n->current_move, *c);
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
