// Main search: principal-variation alpha-beta below the root, with null move,
// internal deepening, fractional extensions, late-move reductions and
// futility pruning. It runs without recursion: one loop walks up and down the
// Searcher's stack of PlyRecords, and each record's search_state says what its
// node does next, so a node can be left and resumed without a call stack.
//
// search_state of a node, and how it changes:
//   STATE_NULL (8)   set by the parent; the node tries a null move first.
//                    null move cuts off -> node returns
//                    otherwise          -> STATE_IID
//   STATE_IID (4)    hash move known or depth <= 2 plies -> STATE_FULL
//                    otherwise -> internal-deepening pass, STATE_IID_FULL,
//                    two plies shallower
//   STATE_SCOUT (1)  move loop, the child in progress has a null window
//   STATE_FULL (2)   move loop, the child in progress has the full window
//                    (1 and 2 alternate with every child and re-search)
//   STATE_IID_SCOUT (5), STATE_IID_FULL (6)
//                    the same during the internal-deepening pass; the pass
//                    ends (no moves, cutoff, split) -> STATE_FULL at full
//                    depth, the pass's best move as hash move
//   move loop ends   -> node returns
// A null move's child starts at STATE_FULL: no null move, no deepening.
#include <algorithm>
#include <array>
#include <cmath>

#include "board/spin_lock.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/node_entry.h"
#include "search/search_driver.h"
#include "search/search_limits.h"
#include "search/search_listener.h"
#include "search/search_params.h"
#include "search/search_run.h"
#include "search/search_stats.h"
#include "search/threads.h"

namespace {

// Held while a search thread moves the poll point on.
std::atomic<int> poll_lock{0};

// Natural logarithms in thousandths, for the reduction table.
constexpr int LOG_TABLE_SIZE = 256;
const auto log_thousandths = [] {
  std::array<int32_t, LOG_TABLE_SIZE> t{};
  for (int i = 1; i < LOG_TABLE_SIZE; i++) t[i] = int32_t(std::lround(1000.0 * std::log(double(i))));
  return t;
}();

int log1000(int i) { return log_thousandths[std::clamp(i, 1, LOG_TABLE_SIZE - 1)]; }

// Whether the node's static score has risen since the same side last moved:
// a position that is not getting better is cut back harder.
bool improving(const PlyRecord* n, int ply) {
  if (n->static_eval == NO_STATIC_EVAL) return false;
  return ply < 2 || (n - 2)->static_eval == NO_STATIC_EVAL || n->static_eval >= (n - 2)->static_eval;
}

}  // namespace

// What the loop does next with the record at pstack: each step of a node
// returns the next one.
enum NodeStep : int { ENTER, NULL_STAGE, IID_STAGE, MOVE_LOOP, CHILD_DONE, NO_MOVES, FINISH_IID, RETURN };

void Searcher::make_null_move() {
  HistoryEntry& h = hstack[hply];
  h.move = 0;
  h.castle = castle;
  h.epsquare = epsquare;
  h.fifty = fifty;
  h.checks = 0;
  h.check_square = 0;
  h.hash_low = uint32_t(hash_key);
  h.hash_high = uint32_t(hash_key >> 32);
  h.pawn_hash_low = uint32_t(pawn_hash_key);
  h.pawn_hash_high = uint32_t(pawn_hash_key >> 32);
  if (epsquare) hash_key ^= ep_key[file_of(epsquare)];
  fifty++;
  epsquare = 0;
  std::swap(player, opponent);
  hply++;
}

void Searcher::undo_null_move() {
  hply--;
  const HistoryEntry& h = hstack[hply];
  std::swap(player, opponent);
  epsquare = h.epsquare;
  fifty = h.fifty;
  hash_key = h.hash_key();
}

// Takes back every move and null move above root_hply: a stopped search leaves
// its moves on the board, and this makes the record usable again.
void Searcher::unwind_to(int root_hply) {
  while (hply > root_hply) {
    if (hstack[hply - 1].move == 0)
      undo_null_move();
    else
      undo_move();
  }
  ply = 0;
  pstack = stack;
}

// The input poll, every poll interval of the move's budget. The test and the
// advance of the poll point happen under the lock so that one thread passes
// each point. True when the search has to stop.
bool Searcher::poll_due() {
  SearchRun& r = *run;
  SearchStats& stats = r.stats;
  // With helpers the total is a sum over every thread's busy counter line:
  // read it only every POLL_CHECK_STEP nodes of this thread's own.
  if (thread_count.load(std::memory_order_relaxed) > 1) {
    thread_local uint64_t next_check = 0;
    const uint64_t own = stats.nodes.own();
    if (own < next_check && next_check - own <= POLL_CHECK_STEP) return false;
    next_check = own + POLL_CHECK_STEP;
  }
  if (stats.nodes.load(std::memory_order_relaxed) <= stats.poll_at.load(std::memory_order_relaxed)) return false;
  spin_lock(poll_lock);
  if (stats.nodes.load(std::memory_order_relaxed) <= stats.poll_at.load(std::memory_order_relaxed)) {
    spin_unlock(poll_lock);
    return false;
  }
  // A node budget pulls the next poll point in to the budget itself, so that
  // the poll that ends the search comes right after the budget is spent.
  uint64_t next = stats.poll_at.load(std::memory_order_relaxed) + r.budget.poll_interval;
  const uint64_t max_nodes = r.request.limits.max_nodes;
  if (max_nodes != 0 && next > max_nodes) next = max_nodes;
  stats.poll_at.store(next, std::memory_order_relaxed);
  spin_unlock(poll_lock);
  if (!r.abort_search.load(std::memory_order_relaxed)) poll_search(r);
  return r.abort_search.load(std::memory_order_relaxed) != 0;
}

// ---- move-loop steps, shared by the node's own loop and a split-point worker ----

// Makes m; true when it is legal, with ply and pstack on the child. An
// illegal move is taken back at once.
bool Searcher::enter_move(Move m, bool node_in_check) {
  do_move(m);
  prefetch_tt_bucket(player, hash_key);
  prefetch_eval_entry(hash_key);
  if (mover_king_attacked(node_in_check)) {
    undo_move();
    return false;
  }
  ply++;
  pstack++;
  return true;
}

// Takes back the move of the child at pstack.
void Searcher::leave_move() {
  ply--;
  pstack--;
  undo_move();
}

bool Searcher::take_score(Move m, int a) {
  PlyRecord* n = pstack;
  const PlyRecord* c = n + 1;
  if (a > n->best_score) {
    n->best_score = a;
    n->best_move = m;
  }
  if (a <= n->alpha) return false;
  if (a >= n->beta) {
    n->bound = BOUND_LOWER;
    return true;
  }
  n->alpha = a;
  n->bound = BOUND_EXACT;
  set_pv(*n, ply, m, *c);
  return false;
}

// Child depth, the parameter set of the child position and the extensions
// (at most one ply in all), with the move m made and pstack on the child.
void Searcher::child_depth(Move m, bool node_in_check) {
  PlyRecord* n = pstack - 1;
  PlyRecord* c = pstack;
  c->depth = n->depth - DEPTH_UNIT;
  eval_params = phase_params(*this);
  c->extended = 0;
  c->reduction = 0;

  const PersonalityParams& p = *eval_params;
  const int d = c->depth;
  int ext = 0;
  if (in_check()) {
    ext += p.check_ext;
    c->extended = 1;
  }
  if (move_is_capture(m) && hply >= 2) {
    Move prev = hstack[hply - 2].move;
    if (move_is_capture(prev) && move_to(prev) == move_to(m) &&
        piece_value[move_captured(prev)] == piece_value[move_captured(m)] &&
        n->scores[n->current - 1] != 0) {
      ext += p.re_capture_ext;
      c->extended = 1;
    }
  }
  if (piece_kind[move_piece(m)] == PAWN && (rank_of(move_to(m)) == 6 || rank_of(move_to(m)) == 1)) {
    ext += d > 0 ? p.pawn_push7_ext : p.horizon_ext;
    c->extended = 1;
  }
  if (n->mate_threat) {
    if (d > 0) {
      ext += p.mate_threat_ext;
      c->extended = 0;
    } else {
      ext += p.horizon_ext;
      c->extended = 1;
    }
  }
  if (node_in_check && n->count == 1) {
    ext += d > 0 ? p.one_reply_ext : p.horizon_ext;
    c->extended = 1;
  }
  if (n->singular && m == n->singular) {  // the one move that holds the score
    ext += DEPTH_UNIT;
    c->extended = 1;
  }
  c->depth += std::min(ext, MAX_EXTENSION);
}

// Late-move reductions: quiet moves late in the list, and at non-PV nodes
// very late moves or those whose position already looks bad. A personality
// may take them from a table instead, growing with the logarithms of the
// depth and of the move number. Reductions are kept in eighths of a ply.
void Searcher::reduce_child() {
  PlyRecord* n = pstack - 1;
  PlyRecord* c = pstack;
  if (c->depth <= DEPTH_UNIT) return;
  const PersonalityParams& p = *eval_params;
  if ((run->rules & RULE_LMR_TABLE) && p.lmr_table) {
    if (c->extended || !picking_noncaptures(*n) || n->legal_moves < 2) return;
    int r = int(int64_t(p.lmr_table) * log1000(n->depth / DEPTH_UNIT) * log1000(n->legal_moves) * DEPTH_UNIT /
                100000000);
    if (n->node_type == PV_NODE) r -= DEPTH_UNIT;
    else if (n->node_type == CUT_NODE) r += DEPTH_UNIT;
    if (!improving(n, ply - 1)) r += DEPTH_UNIT / 2;
    // Moves with a good record are cut less, those with a bad one more
    // (up to two plies either way). The mover is the side not to move now.
    if (p.history_max) r -= 2 * DEPTH_UNIT * history_of(opponent, n->current_move) / p.history_max;
    r = std::clamp(r, 0, c->depth - DEPTH_UNIT);
    c->depth -= r;
    c->reduction = r;
    return;
  }
  if (!c->extended && picking_noncaptures(*n) &&
      n->legal_moves > (n->node_type == PV_NODE ? LMR_PV_MOVES : LMR_OTHER_MOVES)) {
    c->depth -= DEPTH_UNIT;
    c->reduction = DEPTH_UNIT;
  }
  if (n->node_type != PV_NODE && c->depth > LMR_LATE_MIN_DEPTH && n->reduction == 0 &&
      n->extended == 0 && n->legal_moves > LMR_LATE_MOVES) {
    if (n->legal_moves > LMR_LATE_ALWAYS || -evaluate_node(EVAL_FULL) < n->alpha) {
      c->depth -= DEPTH_UNIT;
      c->reduction += DEPTH_UNIT;  // taken off, restored by a re-search
    }
  }
}

// Futility pruning at the frontier: a quiet move whose position stays below
// alpha by more than the margin is not searched. True when m is pruned; its
// score still counts for the node's best, and the caller takes it back. A
// personality may let it reach further from the horizon, the margin growing
// with every ply.
bool Searcher::futile(Move m, bool node_in_check) {
  PlyRecord* n = pstack - 1;
  PlyRecord* c = pstack;
  if (c->depth < 1) return false;
  int e, margin;
  if (c->depth <= FUTILITY_MAX_DEPTH) [[likely]] {
    if (in_check()) return false;
    e = -evaluate_node(EVAL_FULL);
    margin = eval_params->futl_margin;
  } else {
    // Beyond the last ply the node's own static score stands for the
    // child's: cheaper, and the margin covers what one move changes.
    if (!(run->rules & RULE_FUTILITY_FAR) || c->depth > std::max(eval_params->futl_plies, 1) * FUTILITY_MAX_DEPTH ||
        in_check() || n->static_eval == NO_STATIC_EVAL)
      return false;
    e = n->static_eval;
    margin = eval_params->futl_margin + eval_params->futl_growth * ((c->depth - 1) / DEPTH_UNIT);
  }
  if (node_in_check || is_capture_or_promotion(m) || c->extended || all_man_count <= FEW_MEN ||
      margin + e >= n->alpha)
    return false;
  if (e > n->best_score) {
    n->best_score = e;
    n->best_move = m;
  }
  return true;
}

// Late-move pruning, with m made and pstack on the child: at a shallow node
// that is not on the principal variation, once enough quiet moves have been
// searched the rest are not, unless they give check. More are searched
// while the position improves and the deeper the node. The node has a
// legal move by then, so no pruned move can make it look stalemated.
bool Searcher::late_move_pruned(bool node_in_check) {
  const PlyRecord* n = pstack - 1;
  const PersonalityParams& p = *eval_params;
  if (!p.lmp_count || n->node_type == PV_NODE || node_in_check || n->depth > LMP_MAX_PLIES * DEPTH_UNIT ||
      !picking_noncaptures(*n) || n->best_score <= -MATE_BOUND || in_check())
    return false;
  const int d = n->depth / DEPTH_UNIT;
  const int limit = (p.lmp_count + d * d) / (improving(n, ply - 1) ? 1 : 2);
  return n->legal_moves > limit;
}

// Exchange pruning, before m is made at the node at pstack: at a shallow
// node off the principal variation, a quiet move that loses more than the
// margin times the squared depth, or a losing capture that loses more than
// the margin times the depth, is not searched once the node has a move.
bool Searcher::exchange_pruned(Move m) {
  const PlyRecord* n = pstack;
  if (n->node_type == PV_NODE || n->legal_moves == 0 || n->depth > SEE_PRUNE_MAX_PLIES * DEPTH_UNIT ||
      n->best_score <= -MATE_BOUND)
    return false;
  const PersonalityParams& p = *phase_params(*this);
  const int d = std::max(n->depth / DEPTH_UNIT, 1);
  if (p.see_quiet && picking_noncaptures(*n)) return see(m) < -p.see_quiet * d * d;
  if (p.see_capture && handing_out(n->gen_stage, STAGE_LOSING_CAPTURES)) return see(m) < -p.see_capture * d;
  return false;
}

// ---- the steps of a main-search node ----

NodeStep Searcher::enter_node() {
  PlyRecord* n = pstack;
  start_node();
  n->bound = BOUND_UPPER;
  n->hash_move = 0;
  n->mate_threat = 0;
  if (n->depth <= 0) {
    n->check_budget = QS_CHECK_BUDGET;
    n->after_null = (n - 1)->search_state == STATE_NULL;
    qsearch();
    return RETURN;
  }
  bump(run->stats.nodes);
  n->next_node_type = n->node_type == PV_NODE    ? PV_NODE
                      : n->node_type == CUT_NODE ? ALL_NODE
                                                 : CUT_NODE;
  if (node_decided() || poll_due()) return RETURN;
  const int draft = draft_of(n->depth);
  if (table_decides(probe_node(draft)) || bitbase_decides(draft)) return RETURN;
  n->static_eval = NO_STATIC_EVAL;
  n->excluded = 0;
  n->singular = 0;
  if ((run->rules & RULE_STATIC_EVAL) && !in_check()) {
    const PersonalityParams& p = *phase_params(*this);
    if (uses_static_eval(p)) {
      n->static_eval = evaluate_node(EVAL_FULL);
      // Reverse futility: far enough above beta near the horizon, the side
      // to move keeps its advantage whatever it plays.
      if (p.rfp_margin && n->node_type != PV_NODE && n->depth <= RFP_MAX_PLIES * DEPTH_UNIT && !n->mate_threat &&
          n->beta < MATE_BOUND && n->beta > -MATE_BOUND &&
          n->static_eval - p.rfp_margin * n->depth / DEPTH_UNIT >= n->beta) {
        n->best_score = n->static_eval;
        return RETURN;
      }
    }
  }
  return n->search_state == STATE_NULL ? NULL_STAGE
         : n->search_state == STATE_IID ? IID_STAGE
                                        : MOVE_LOOP;
}

NodeStep Searcher::null_move_stage() {
  PlyRecord* n = pstack;
  // No null move in check, under a mate threat, without pieces, when the
  // table says it would fail, or in bitbase territory (zugzwang).
  if (in_check() || n->mate_threat || piece_material[player] == 0 ||
      n->hash_result == PROBE_AVOID_NULL || all_man_count <= FEW_MEN)
    return IID_STAGE;
  // A personality may keep it to nodes off the principal variation whose
  // static score already reaches beta, reduced more the deeper the node and
  // the further the score lies above beta.
  int null_depth = n->depth - NULL_MOVE_DEPTH;
  const PersonalityParams* p = run->rules & RULE_NULL ? phase_params(*this) : nullptr;
  if (p && p->null_base) {
    if (n->node_type == PV_NODE || n->static_eval < n->beta) return IID_STAGE;
    null_depth = n->depth - DEPTH_UNIT - p->null_base * DEPTH_UNIT - n->depth / 3 -
                  std::min(NULL_EVAL_MAX, DEPTH_UNIT * (n->static_eval - n->beta) / NULL_EVAL_STEP);
  }
  make_null_move();
  ply++;
  pstack++;
  PlyRecord* c = pstack;
  c->extended = 0;
  c->reduction = 0;
  c->depth = null_depth;
  set_child(*c, -n->beta, -n->beta + 1, n->next_node_type, STATE_FULL);
  return ENTER;
}

NodeStep Searcher::null_move_done(int a) {
  PlyRecord* n = pstack;
  undo_null_move();
  if (a >= n->beta) {
    if (run->rules & RULE_NULL) {
      const PersonalityParams& p = *phase_params(*this);
      // A mate found after passing proves no mate for the side that passed.
      if (a >= MATE_BOUND && p.null_base) a = n->beta;
      // Deep down, where a zugzwang would cost most, the cutoff stands only
      // if the node's own moves, searched as shallow as the null move's
      // reply, also reach beta.
      if (p.null_verify && n->depth >= p.null_verify * DEPTH_UNIT) {
        n->saved_alpha = n->alpha;
        n->saved_beta = n->beta;
        n->pass_depth = n->depth - std::max((n + 1)->depth, DEPTH_UNIT);
        n->depth -= n->pass_depth;
        n->pass_kind = PASS_VERIFY;
        n->search_state = STATE_IID_FULL;
        return MOVE_LOOP;
      }
    }
    n->best_score = a;
    if (n->depth > NULL_MOVE_STORE_DEPTH)
      tt_store(player, draft_of(n->depth), ply, hash_key, BOUND_LOWER, a, 0, n->mate_threat);
    return RETURN;
  }
  // The opponent would mate at once if we passed: a mate threat.
  if (a == mated_score(ply + 2)) n->mate_threat = 1;
  return IID_STAGE;
}

// Singular extension: at a node at least depth_plies deep (0: never) whose
// hash move has a lower bound from nearly as deep a search, not already
// within a pass.
bool Searcher::singular_candidate(int depth_plies) const {
  const PlyRecord* n = pstack;
  return depth_plies && ply > 0 && n->depth >= depth_plies * DEPTH_UNIT && n->excluded == 0 &&
         (n->hash_bound == BOUND_LOWER || n->hash_bound == BOUND_EXACT) &&
         n->hash_draft >= n->depth / DEPTH_UNIT - SINGULAR_DRAFT_SLACK && n->hash_score < MATE_BOUND &&
         n->hash_score > -MATE_BOUND;
}

NodeStep Searcher::iid_stage() {
  PlyRecord* n = pstack;
  // A personality may keep it to PV nodes and to deep expected cut nodes,
  // where a first move found cheaply pays for itself.
  int cut_depth = 0, singular_depth = 0;
  if (run->rules & (RULE_IID_CUT | RULE_SINGULAR)) {
    const PersonalityParams& p = *phase_params(*this);
    cut_depth = p.iid_cut_depth;
    singular_depth = p.singular_depth;
  }
  if (n->hash_move && singular_candidate(singular_depth)) {
    // Every move but the hash move, at half the depth, against a bound a
    // little below the hash move's score.
    n->saved_alpha = n->alpha;
    n->saved_beta = n->beta;
    n->beta = n->hash_score - SINGULAR_MARGIN * n->depth / DEPTH_UNIT;
    n->alpha = n->beta - 1;
    n->pass_depth = n->depth - (n->depth - DEPTH_UNIT) / 2;
    n->depth -= n->pass_depth;
    n->pass_kind = PASS_SINGULAR;
    n->excluded = n->hash_move;
    n->search_state = STATE_IID_FULL;
    return MOVE_LOOP;
  }
  if (n->hash_move || n->depth <= IID_MIN_DEPTH ||
      (cut_depth && n->node_type != PV_NODE && (n->node_type != CUT_NODE || n->depth < cut_depth * DEPTH_UNIT))) {
    n->search_state = STATE_FULL;
  } else {
    n->saved_alpha = n->alpha;
    n->saved_beta = n->beta;
    n->pass_depth = IID_REDUCTION;
    n->pass_kind = PASS_IID;
    n->depth -= IID_REDUCTION;
    n->search_state = STATE_IID_FULL;
  }
  return MOVE_LOOP;
}

NodeStep Searcher::finish_iid() {
  PlyRecord* n = pstack;
  n->depth += n->pass_depth;
  if (n->pass_kind == PASS_VERIFY && n->best_score >= n->saved_beta) return RETURN;  // the null move's cutoff holds
  if (n->pass_kind == PASS_SINGULAR) {
    n->excluded = 0;
    if (n->best_score < n->beta) {
      n->singular = n->hash_move;  // every other move falls short
    } else if (n->beta >= n->saved_beta) {
      n->best_score = n->beta;  // several moves beat beta: one will
      return RETURN;
    }
  } else if (n->best_move) {
    n->hash_move = n->best_move;
  }
  n->pass_kind = PASS_IID;
  n->alpha = n->saved_alpha;
  n->beta = n->saved_beta;
  start_node();
  n->bound = BOUND_UPPER;
  n->search_state = STATE_FULL;
  return MOVE_LOOP;
}

// RULES: some rule of the move loop is on (MOVE_LOOP_RULES); without one
// the loop is the plain one.
template <bool RULES>
NodeStep Searcher::next_child() {
  PlyRecord* n = pstack;
  const Move m = next_move();
  if (m == 0) return NO_MOVES;
  const bool node_in_check = n->gen_stage == STAGE_EVASIONS;
  if constexpr (RULES)
    if (m == n->excluded || (!node_in_check && (run->rules & RULE_EXCHANGE) && exchange_pruned(m))) return MOVE_LOOP;
  if (!enter_move(m, node_in_check)) return MOVE_LOOP;
  n->legal_moves++;
  child_depth(m, node_in_check);
  if constexpr (RULES)
    if ((run->rules & RULE_LMP) && late_move_pruned(node_in_check)) {
      leave_move();
      return MOVE_LOOP;
    }
  reduce_child();
  if (futile(m, node_in_check)) {
    leave_move();
    return MOVE_LOOP;
  }
  if constexpr (RULES)
    if (run->rules & RULE_HISTORY) note_quiet(*n, m);
  const bool first = n->legal_moves == 1;
  if (first) set_child(*pstack, -n->beta, -n->alpha, n->next_node_type);
  else set_child(*pstack, -n->alpha - 1, -n->alpha, CUT_NODE);
  n->search_state = loop_state(n->search_state, first);
  return ENTER;
}

NodeStep Searcher::child_done() {
  PlyRecord* n = pstack;
  PlyRecord* c = n + 1;
  const int a = -c->best_score;
  if (n->search_state == STATE_NULL) return null_move_done(a);
  if (research_child(*n, *c, a, scouting(n->search_state))) {
    n->search_state = loop_state(n->search_state, true);
    ply++;  // back down to the child, whose move is still on the board
    pstack++;
    return ENTER;
  }
  undo_move();
  const Move m = n->current_move;
  if (take_score(m, a)) {
    note_cutoff(m);  // quiet moves only
    // Without its hash move the node's results are not its own: not stored.
    if (!n->excluded) tt_store(player, draft_of(n->depth), ply, hash_key, BOUND_LOWER, a, m, n->mate_threat);
    return in_iid_pass(n->search_state) ? FINISH_IID : RETURN;
  }
  // With more than one ply left, idle threads may take the rest of the
  // moves; the node then has its result. A node expected to cut off waits
  // until its hash move, good captures and killers have failed: most of its
  // cutoffs come from those, and workers there would search for nothing
  // (eleven per cent fewer nodes at four and eight threads).
  if (n->depth > SPLIT_MIN_DEPTH && thread_count.load(std::memory_order_relaxed) > 1 &&
      (n->node_type != CUT_NODE || n->gen_stage > STAGE_NONCAPTURES) && split_node()) {
    if (n->bound == BOUND_LOWER) bump(run->stats.bad_splits);
    // A stopped split leaves a partial result: never stored.
    if (stop.load(std::memory_order_relaxed) || run->abort_search.load(std::memory_order_relaxed))
      return RETURN;
    if (!n->excluded)
      tt_store(player, draft_of(n->depth), ply, hash_key, n->bound, n->best_score, n->best_move, n->mate_threat);
    return in_iid_pass(n->search_state) ? FINISH_IID : RETURN;
  }
  return MOVE_LOOP;
}

NodeStep Searcher::moves_done() {
  PlyRecord* n = pstack;
  if (n->excluded) {
    // The hash move alone is legal (or every other move was pruned): it
    // is singular.
    if (n->legal_moves == 0) n->best_score = n->alpha;
    return FINISH_IID;
  }
  if (n->legal_moves == 0) n->best_score = n->gen_stage == STAGE_EVASIONS ? mated_score(ply) : 0;
  tt_store(player, draft_of(n->depth), ply, hash_key, n->bound, n->best_score, n->best_move,
           n->mate_threat);
  return in_iid_pass(n->search_state) ? FINISH_IID : RETURN;
}

// ---- the search loop ----

void Searcher::search() {
  const int entry_ply = ply;
  const bool move_rules = run->rules & MOVE_LOOP_RULES;
  NodeStep step = ENTER;
  for (;;) {
    switch (step) {
      case ENTER: step = enter_node(); break;
      case NULL_STAGE: step = null_move_stage(); break;
      case IID_STAGE: step = iid_stage(); break;
      case FINISH_IID: step = finish_iid(); break;
      case MOVE_LOOP: step = move_rules ? next_child<true>() : next_child<false>(); break;
      case CHILD_DONE: step = child_done(); break;
      case NO_MOVES: step = moves_done(); break;
      case RETURN:
        if (ply == entry_ply || stop.load(std::memory_order_relaxed) ||
            run->abort_search.load(std::memory_order_relaxed))
          return;
        ply--;
        pstack--;
        step = CHILD_DONE;
        break;
    }
  }
}
