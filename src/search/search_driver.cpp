// The search driver: root move list, time budget, iterative deepening with an
// aspiration window, the root search, thinking lines and the closing
// statistics. Every search starts at find_best_move, with its run record.
#include "search/search_driver.h"

#include <algorithm>
#include <utility>

#include "book/book_params.h"
#include "book/opening_book.h"
#include "eval/eval_cache.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/node_entry.h"
#include "search/search_limits.h"
#include "search/search_listener.h"
#include "search/search_params.h"
#include "search/search_stats.h"
#include "search/strength_level.h"
#include "search/threads.h"

namespace {

// Held while a search thread reads the input.
std::atomic<int> input_lock{0};

// Plies since the set-up of the game, of those the board of s keeps too.
int game_ply(const Searcher& s) { return s.run->settings.history_base + s.hply; }

// Early in the game, with a book open and switched on and no infinite search
// (pondering, analysis), a book move is played at once without a search.
Move book_move(Searcher& s, SearchRun& run) {
  if (!run.settings.book_on || !engine_book.file.is_open() || run.request.analyse ||
      run.request.limits.infinite || game_ply(s) > run.memory.last_book_ply + BOOK_PLY_WINDOW)
    return 0;
  SearchListener& listener = run.listener;
  Move move = choose_book_move(s, s.stack[0].moves, s.stack[0].count, engine_book.file, engine_book.random,
                               [&listener](const char* text) { listener.on_book_line(text); });
  if (move) run.memory.last_book_ply = game_ply(s);
  return move;
}

// Keeps the root moves the filter names, in their order; all of them when it
// names none of them.
int keep_filtered_moves(PlyRecord& root, int legal, const SearchRequest& r) {
  int kept = 0;
  for (int i = 0; i < legal; i++)
    for (int k = 0; k < r.root_filter_count; k++)
      if (root.moves[i] == r.root_filter[k]) {
        root.moves[kept++] = root.moves[i];
        break;
      }
  return kept > 0 ? kept : legal;
}

// Highest score first, the earlier of equal scores first.
void sort_root(PlyRecord& root) {
  for (int i = 0; i < root.count; i++) select_best(root, i);
}

// Scores are the side to move's; the clock rules look at them from the
// engine's side (White's view negated when the engine is not White).
int engine_view(const SearchRun& run, int white_view) { return run.request.engine_side != 0 ? -white_view : white_view; }

}  // namespace

SearchStatistics collect_statistics(const SearchRun& run, int e) {
  SearchStatistics st;
  st.elapsed_ms = e;
  st.nodes = run.stats.nodes.load();
  st.qnodes = run.stats.qnodes.load();
  st.lazy_evals = eval_stats.lazy_evals.load();
  st.full_evals = eval_stats.full_evals.load();
  st.splits = run.stats.splits.load();
  st.bad_splits = run.stats.bad_splits.load();
  st.tt_hits = hash_stats.tt_hits.load();
  st.tt_probes = hash_stats.tt_probes.load();
  st.pawn_hash_hits = eval_stats.pawn_hash_hits.load();
  st.pawn_hash_probes = eval_stats.pawn_hash_probes.load();
  st.eval_hash_hits = eval_stats.eval_hash_hits.load();
  st.eval_hash_probes = eval_stats.eval_hash_probes.load();
  return st;
}

void report_statistics(SearchRun& run, int e) { run.listener.on_statistics(collect_statistics(run, e)); }

SearchStatus search_status(const SearchRun& run) {
  PlyRecord& root = run.root->stack[0];
  int count = root.count;
  if (count < 0 || count > MAX_MOVES) count = 0;
  const int current = std::atomic_ref<int32_t>(root.current).load(std::memory_order_relaxed);
  const Move current_move = std::atomic_ref<Move>(root.current_move).load(std::memory_order_relaxed);
  int left = count - current - 1;
  if (left < 0) left = 0;
  return {run.elapsed_ms(), run.stats.nodes.load(std::memory_order_relaxed),
          run.iteration_depth.load(std::memory_order_relaxed), left, count, current_move};
}

// One thinking line: depth, score, time, nodes and the principal variation,
// continued from the hash table until it runs out, repeats, or the line holds
// PV_PRINT_MAX moves. Every move made here is taken back.
void Searcher::print_pv(int score, int bound) { print_line(stack[0].pv, stack[0].pv_length, score, bound, 0); }

void Searcher::print_line(const Move* pv, int length, int score, int bound, int line_number, int depth) {
  const int start_hply = hply;
  ThinkingLine line{depth > 0 ? depth : run->iteration_depth.load(), score, run->elapsed_ms(), run->stats.nodes.load(),
                    nullptr, 0, bound, seldepth, run->stats.tbhits.load(), line_number};
  Move moves[PV_PRINT_MAX];
  int printed = 0;
  for (; printed < length && printed < PV_PRINT_MAX; printed++) {
    Move m = pv[printed];
    if (m == 0 || hply >= MAX_HISTORY - 1) break;
    moves[printed] = m;
    do_move(m);
  }
  while (printed < PV_PRINT_MAX && hply < MAX_HISTORY - 1) {
    Move m = tt_lookup_move(player, hash_key);
    if (m == 0 || !is_pseudo_legal(m) || is_draw()) break;
    do_move(m);
    if (attacked(player, king_square(opponent))) {  // a stale or colliding entry
      undo_move();
      break;
    }
    moves[printed++] = m;
  }
  line.pv = moves;
  line.pv_length = printed;
  run->listener.on_thinking_line(line);
  while (hply > start_hply) undo_move();
}

// What every root search sets up at ply 0 before its moves: a PV node that
// neither extends nor reduces, with no hash move and no threat known.
void Searcher::start_root(int bound) {
  PlyRecord* r = stack;
  start_node();
  r->bound = bound;
  r->hash_move = 0;
  r->mate_threat = 0;
  r->node_type = PV_NODE;
  r->next_node_type = PV_NODE;
  r->extended = 0;
  r->reduction = 0;
  r->static_eval = NO_STATIC_EVAL;
  r->excluded = 0;
  r->singular = 0;
}

// Makes root move i and steps onto its child; the node count before it, for
// the share of the tree the move takes.
uint64_t Searcher::enter_root_move(int i) {
  PlyRecord* r = stack;
  const Move m = r->moves[i];
  // Read by the status report, which any search thread may make.
  std::atomic_ref<int32_t>(r->current).store(i, std::memory_order_relaxed);
  std::atomic_ref<Move>(r->current_move).store(m, std::memory_order_relaxed);
  run->listener.on_root_move(run->iteration_depth.load(std::memory_order_relaxed), m, i + 1, run->elapsed_ms());
  r->legal_moves++;
  do_move(m);
  ply = 1;
  pstack = stack + 1;
  return run->stats.nodes.load(std::memory_order_relaxed);
}

// The line of the deepest depth the table answered, once that depth is
// passed or the search ends there.
void Searcher::report_table_depth() {
  SearchRun::UnreportedLine& unreported = run->unreported;
  if (unreported.depth == 0) return;
  print_line(stack[0].pv, stack[0].pv_length, unreported.score, unreported.bound, 0, unreported.depth);
  unreported.depth = 0;
}

// Every search of a root move starts from the full child depth: the root
// neither extends nor reduces. The score is the root's view.
int Searcher::search_root_child(int alpha, int beta, int node_type) {
  PlyRecord* c = stack + 1;
  c->extended = 0;
  c->reduction = 0;
  c->depth = stack[0].depth - DEPTH_UNIT;
  set_child(*c, alpha, beta, node_type);
  c->hash_result = PROBE_MISS;  // read by answered_by_table once the child is done
  search();
  return -c->best_score;
}

namespace {

// Whether the search of a root move just done was answered by the table at
// once (an earlier search of the position left a deep enough result), so
// that its line was not searched at this depth.
bool answered_by_table(const PlyRecord& child) {
  return child.hash_result >= BOUND_EXACT && child.hash_move != 0 && child.legal_moves == 0;
}

}  // namespace

// Takes the root move back; the nodes its subtree took.
uint64_t Searcher::leave_root_move(uint64_t nodes_before) {
  undo_move();
  ply = 0;
  pstack = stack;
  return run->stats.nodes.load(std::memory_order_relaxed) - nodes_before;
}

// The root's result goes into the table only from a search of every legal
// move: the best of a restricted set (searchmoves, exclude) is no answer for
// the position, and the next search, or a hint, would take it as one.
void Searcher::store_root(int draft, int bound, int score, Move move) {
  if (run->root_restricted) return;
  tt_store(player, draft, 0, hash_key, bound, score, move, 0);
}

void Searcher::search_root() {
  PlyRecord* r = stack;  // pstack, at ply 0
  SearchRun& sr = *run;
  SearchMemory& memory = sr.memory;
  RootSplit& root_split = sr.root_split;
  start_root(BOUND_UPPER);
  const int root_hply = hply;
  const int root_draft = draft_of(r->depth);
  auto set_root_score = [&](int score) {
    memory.root_score.store(player == WHITE ? score : -score, std::memory_order_relaxed);
  };

  bump(sr.stats.nodes);
  // The root searches its moves whatever the entry tests say: they only
  // give its score a start.
  node_decided();
  if (poll_due()) return;

  // The root never takes its answer from the table: every depth it reports
  // is one whose moves it has searched (their subtrees may still be cut by
  // what an earlier search of the position left).
  probe_node(root_draft);
  if (r->hash_result < BOUND_EXACT) report_table_depth();
  // A bitbase answer leaves no move: the root still searches its moves.
  bitbase_decides(root_draft);

  // With helpers, after each move this thread searches the root offers the
  // moves not yet searched to idle threads (search/split_point.cpp); a move
  // one of them finds above alpha comes next here, with the full window.
  const bool shared = thread_count.load(std::memory_order_relaxed) > 1 && r->depth > SPLIT_MIN_DEPTH;
  std::fill_n(root_split.done, r->count, uint8_t(0));
  // A depth is reported only once its best line has been searched: a line
  // the table answers whole (a position searched before) is not news.
  bool best_from_table = false;
  for (int from = 0, raised = -1;;) {
    while (from < r->count && root_split.done[from]) from++;
    const int i = raised >= 0 ? raised : from;
    if (i == r->count) break;
    const Move m = r->moves[i];
    const uint64_t nodes_before = enter_root_move(i);
    PlyRecord* c = pstack;
    int a;
    if (i == 0 || i == raised) {
      a = search_root_child(-r->beta, -r->alpha, PV_NODE);
    } else {
      a = search_root_child(-r->alpha - 1, -r->alpha, CUT_NODE);
      if (a > r->alpha && a < r->beta && !sr.abort_search.load(std::memory_order_relaxed))
        a = search_root_child(-r->beta, -r->alpha, PV_NODE);
    }
    raised = -1;
    root_split.done[i] = 1;
    if (sr.abort_search.load(std::memory_order_relaxed)) {
      // The stopped search left its moves on the board: take them all back so
      // that nothing below the root leaks out of this record.
      unwind_to(root_hply);
      return;
    }
    const uint64_t spent = leave_root_move(nodes_before);
    r->scores[i] = spent < uint64_t(ROOT_BEST_SCORE) ? int32_t(spent) : ROOT_BEST_SCORE - 1;

    if (i == 0 || a > r->alpha) {
      set_root_score(a);
      if (a > ROOT_WINNING_SCORE)
        memory.score_in_doubt.store(false, std::memory_order_relaxed);
      else
        memory.score_in_doubt.store(
            a <= r->alpha || (memory.prev_known &&
                              engine_view(sr, memory.root_score.load(std::memory_order_relaxed)) <=
                                  engine_view(sr, memory.prev_score) - ROOT_DOUBT_DROP),
            std::memory_order_relaxed);
      r->best_score = a;
      r->best_move = m;
      set_pv(*r, 0, m, *c);
      best_from_table = answered_by_table(*c);
      if (!best_from_table) {
        print_pv(a, bound_of(a, r->alpha, r->beta));
        sr.unreported.depth = 0;
      }
      if (a > r->alpha) {
        if (a >= r->beta) {
          store_root(root_draft, BOUND_LOWER, a, m);
          return;
        }
        r->alpha = a;
        r->bound = BOUND_EXACT;
      }
    }
    if (shared && split_root()) {
      if (sr.abort_search.load(std::memory_order_relaxed)) return;  // this record's board is at the root
      raised = root_split.raised;
      if (raised >= 0) bump(sr.stats.bad_splits);
    }
  }
  if (!best_from_table) print_pv(r->best_score, r->bound);
  else sr.unreported = {sr.iteration_depth.load(std::memory_order_relaxed), r->best_score, r->bound};
  store_root(root_draft, r->bound, r->best_score, r->best_move);
}

// Every root move is searched with the k-th best score so far as its alpha:
// a null window tells whether it enters the k best, and one that does is
// searched again with an open window above that score for its exact value.
// Until k lines are known every move gets the open window.
void Searcher::search_root_lines(int lines) {
  PlyRecord* r = stack;  // pstack, at ply 0
  SearchRun& sr = *run;
  RootLine* root_lines = sr.root_lines;
  start_root(BOUND_EXACT);
  const int root_hply = hply;
  const int root_draft = draft_of(r->depth);
  bump(sr.stats.nodes);
  node_decided();
  if (poll_due()) return;
  if (lines > r->count) lines = r->count;
  int found = 0;

  for (int i = 0; i < r->count; i++) {
    const Move m = r->moves[i];
    const uint64_t nodes_before = enter_root_move(i);
    PlyRecord* c = pstack;
    const int floor = found < lines ? -SCORE_INFINITY : root_lines[lines - 1].score;
    int a;
    if (found < lines) {
      a = search_root_child(-SCORE_INFINITY, SCORE_INFINITY, PV_NODE);
    } else {
      a = search_root_child(-floor - 1, -floor, CUT_NODE);
      if (a > floor && !sr.abort_search.load(std::memory_order_relaxed))
        a = search_root_child(-SCORE_INFINITY, -floor, PV_NODE);
    }
    if (sr.abort_search.load(std::memory_order_relaxed)) {
      unwind_to(root_hply);
      return;
    }
    const uint64_t spent = leave_root_move(nodes_before);
    r->scores[i] = spent < uint64_t(ROOT_BEST_SCORE - MAX_LINES) ? int32_t(spent) : ROOT_BEST_SCORE - MAX_LINES - 1;
    if (found == lines && a <= floor) continue;

    // Into the list of the best, in score order.
    int at = found < lines ? found++ : lines - 1;
    while (at > 0 && root_lines[at - 1].score < a) {
      root_lines[at] = root_lines[at - 1];
      at--;
    }
    RootLine& line = root_lines[at];
    line.score = a;
    line.pv[0] = m;
    line.length = 1;
    for (int j = 1; j < c->pv_length; j++) line.pv[line.length++] = c->pv[j];
    if (at == 0) {
      r->best_score = a;
      r->best_move = m;
      set_pv(*r, 0, m, *c);
      sr.memory.root_score.store(player == WHITE ? a : -a, std::memory_order_relaxed);
    }
  }
  // The lines in score order, and the root list in that order for the next
  // iteration: the best first (reorder_root), the other lines behind it.
  // Lines a strength level compares beyond those asked for are not shown.
  for (int k = 0; k < found; k++) {
    if (k < sr.request.lines) print_line(root_lines[k].pv, root_lines[k].length, root_lines[k].score, BOUND_EXACT, k + 1);
    for (int i = 0; i < r->count; i++)
      if (r->moves[i] == root_lines[k].pv[0]) r->scores[i] = ROOT_BEST_SCORE - 1 - k;
  }
  store_root(root_draft, BOUND_EXACT, r->best_score, r->best_move);
}

void poll_search(SearchRun& run) {
  // Any search thread may poll, but the input is read by one at a time, and
  // the status it reports is that of the root.
  spin_lock(input_lock);
  const PollAnswer answer = run.listener.poll_input(run);
  spin_unlock(input_lock);
  if (answer == PollAnswer::STOP) {
    run.abort_search.store(1, std::memory_order_relaxed);
    return;
  }
  if (answer != PollAnswer::NOTHING_WAITING) return;
  // The hard limit counts on the engine's own clock, which a ponder search
  // starts only at ponderhit; the budget counts the thought spent on the
  // move, pondering included; the node budget counts the whole search.
  const TimeControl& limits = run.request.limits;
  const SearchMemory& memory = run.memory;
  const int root_score = memory.root_score.load(std::memory_order_relaxed);
  // With no earlier search of the game to compare with, the score has not
  // changed.
  const int prev_score = memory.prev_known ? memory.prev_score : root_score;
  if (poll_time_exceeded(limits, run.budget, run.search_time(), root_score, prev_score, run.request.engine_side,
                         !run.first_iteration_done.load(std::memory_order_relaxed),
                         memory.score_in_doubt.load(std::memory_order_relaxed)) ||
      node_budget_spent(limits, run.stats.nodes.load(std::memory_order_relaxed)))
    run.abort_search.store(1, std::memory_order_relaxed);
  // A strength level's node budget, once it has a completed iteration to
  // choose from; spent once (the polls of the level's wait that follows are
  // for input and the clock).
  if (run.level.node_budget != 0 && !run.level.budget_spent.load(std::memory_order_relaxed) &&
      run.first_iteration_done.load(std::memory_order_relaxed) &&
      run.stats.nodes.load(std::memory_order_relaxed) >= run.level.node_budget) {
    if (!run.abort_search.load(std::memory_order_relaxed)) run.level.budget_spent.store(true, std::memory_order_relaxed);
    run.abort_search.store(1, std::memory_order_relaxed);
  }
}

namespace {

// A single legal move is played without a search only as a game move on the
// clock: analysis, pondering, an infinite, depth, node or mate search and a
// search of chosen root moves all want the move's score and line.
bool forced_move_played_at_once(const SearchRequest& r) {
  const TimeControl& l = r.limits;
  return !l.infinite && !r.analyse && !r.ponder && r.mate_moves == 0 && r.root_filter_count == 0 &&
         l.max_nodes == 0 && (l.max_depth == NO_DEPTH_LIMIT || l.depth_with_clock);
}

// What a search starts from afresh besides its run: the root record, the
// hash age, the tables' counters and what the search remembers per ply.
void start_search(Searcher& s, SearchRun& run) {
  run.root = &s;
  s.run = &run;
  s.ply = 0;
  s.pstack = s.stack;
  s.seldepth = 0;
  s.stop = 0;
  hash_tables.search_age = game_ply(s) & 31;
  reset_hash_counters();
  reset_eval_counters();
  for (PlyRecord& rec : s.stack) {
    rec.best_move = 0;
    rec.hash_move = 0;
    rec.killer[0] = rec.killer[1] = 0;
  }
  clear_history();
}

// The root list: the legal moves, captures first, those of the root filter
// only when it names any of them. Returns their number.
int build_root_list(Searcher& s, const SearchRequest& request) {
  PlyRecord& root = s.stack[0];
  MoveList legal_moves;
  int legal = root.count = s.gen_legal_moves(legal_moves);
  std::copy(legal_moves.moves, legal_moves.moves + legal, root.moves);
  if (request.root_filter_count > 0) root.count = keep_filtered_moves(root, legal, request);
  s.run->root_restricted = root.count < legal;
  legal = root.count;
  for (int i = 0; i < legal; i++) root.scores[i] = 0;
  root.current = 0;
  return legal;
}

// First ordering: a quiescence search after every root move, best first.
void order_root_by_quiescence(Searcher& s) {
  PlyRecord& root = s.stack[0];
  for (int i = 0; i < root.count; i++) {
    root.current = i;
    root.current_move = root.moves[i];
    s.do_move(root.moves[i]);
    const int score = -s.qsearch_below_root();
    // A stopped quiescence search has no score: the move sorts behind the
    // ones that have one.
    root.scores[i] = s.run->abort_search.load(std::memory_order_relaxed) ? -SCORE_INFINITY : score;
    s.undo_move();
  }
  sort_root(root);
}

// A first move far ahead of the second after the first ordering is an easy
// move: its budget is a quarter of the base until an iteration doubts it.
struct EasyMove {
  Move move = 0;
  int score = 0;
};

EasyMove find_easy_move(const PlyRecord& root, SearchRun& run) {
  EasyMove easy;
  // A fixed move time is used whole, easy move or not.
  const TimeControl& limits = run.request.limits;
  if (root.count > 1 && root.scores[0] > root.scores[1] + EASY_MOVE_MARGIN && !limits.infinite && limits.move_time == TIME_NONE) {
    easy.move = root.moves[0];
    easy.score = root.scores[0];
    run.budget.alloc_time = easy_move_budget(run.base.alloc_time);
  }
  return easy;
}

// The easy move loses its cut once the best move changes or its score drops:
// the budget is the base again.
void review_easy_move(EasyMove& easy, const PlyRecord& root, int score, SearchRun& run) {
  if (easy.move && (root.pv[0] != easy.move || score <= easy.score - EASY_MOVE_DROP)) {
    run.budget.alloc_time = run.base.alloc_time;
    easy.move = 0;
  }
}

// The aspiration window of the next iteration after one that scored w: a
// fail low or high repeats the iteration with that side widened.
struct Window {
  int alpha, beta;
};

void next_window(Window& window, int w, SearchRun& run) {
  if (w <= window.alpha) {
    run.iteration_depth.fetch_sub(1);
    window.alpha = w - ASPIRATION_FIRST;
  } else if (w >= window.beta) {
    run.iteration_depth.fetch_sub(1);
    window.beta = w + ASPIRATION_FIRST;
    run.memory.score_in_doubt.store(false, std::memory_order_relaxed);
  } else {
    run.memory.score_in_doubt.store(false, std::memory_order_relaxed);
    window.alpha = w - ASPIRATION_NARROW;
    window.beta = w + ASPIRATION_NARROW;
  }
}

// After an iteration the best move goes first and the others follow by the
// nodes their subtrees took.
void reorder_root(PlyRecord& root) {
  for (int i = 0; i < root.count; i++)
    if (root.moves[i] == root.pv[0]) root.scores[i] = ROOT_BEST_SCORE;
  sort_root(root);
}

// Iterative deepening from the ordered root list, with the helper threads
// awake, until the clock, input or the depth limit ends it.
void deepen(Searcher& s, SearchRun& run) {
  PlyRecord& root = s.stack[0];
  const SearchRequest& request = run.request;
  const int lines = run.level.active ? std::max(request.lines, run.level.settings.lines) : request.lines;
  EasyMove easy = lines > 1 ? EasyMove{} : find_easy_move(root, run);
  root.pv[0] = root.moves[0];
  root.pv_length = 1;
  run.memory.score_in_doubt.store(false, std::memory_order_relaxed);
  Window window{root.scores[0] - ASPIRATION_FIRST, root.scores[0] + ASPIRATION_FIRST};

  if (request.from_depth_one) run.iteration_depth = 0;
  wake_helpers();
  for (;;) {
    const int depth = run.iteration_depth.fetch_add(1) + 1;
    root.depth = DEPTH_UNIT * depth;
    root.alpha = window.alpha;
    root.beta = window.beta;
    if (lines > 1) {
      // Every line needs its exact score: no aspiration window.
      window = {-SCORE_INFINITY, SCORE_INFINITY};
      s.search_root_lines(lines);
    } else {
      s.search_root();
    }
    run.first_iteration_done.store(true, std::memory_order_relaxed);

    const int w = root.best_score;
    const bool exact = w > window.alpha && w < window.beta;
    reorder_root(root);

    const bool aborted = run.abort_search.load() != 0;
    if (run.level.active && !aborted && lines > 1) level_note_iteration(run, std::min(lines, root.count));
    if (!run.memory.score_in_doubt.load(std::memory_order_relaxed) &&
        soft_time_exceeded(request.limits, run.budget, run.search_time().thought))
      run.abort_search = 1;
    next_window(window, w, run);
    if (!run.abort_search.load()) review_easy_move(easy, root, w, run);

    // Input read by an earlier poll waits in pending_input: poll only while
    // nothing has stopped the search, so that it is never overwritten.
    if (!aborted && !run.abort_search.load()) poll_search(run);
    if (request.mate_moves > 0 && !aborted && exact && w > 0 && is_exact_mate(w) &&
        mate_in_moves(w) <= request.mate_moves)
      break;  // the mate asked for is found
    if (run.abort_search.load() || run.iteration_depth >= request.limits.max_depth ||
        run.iteration_depth >= MAX_PLY)  // deeper iterations than the stack has records make no sense
      break;
  }
  // Every split point has ended with the root search: no helper works now.
  park_helpers();
  s.report_table_depth();
}

}  // namespace

Move find_best_move(Searcher& s, SearchRun& run) {
  start_search(s, run);
  level_begin(s, run);
  PlyRecord& root = s.stack[0];
  const int legal = build_root_list(s, run.request);
  if (legal == 0) return 0;
  root.pv[0] = root.moves[0];
  root.pv_length = 1;
  // Neither a forced move nor a book move uses the clock.
  if (legal == 1 && forced_move_played_at_once(run.request)) return root.moves[0];
  if (Move move = book_move(s, run)) return move;

  run.base = run.budget = allocate_time(run.request.limits, game_ply(s), run.memory.double_time);
  run.memory.double_time = false;
  level_budget(s, run);
  order_root_by_quiescence(s);
  deepen(s, run);
  if (run.level.active) level_finish(s, run);

  run.memory.prev_score = run.memory.root_score.load(std::memory_order_relaxed);
  run.memory.prev_known = true;
  report_statistics(run, run.elapsed_ms());
  return root.pv[0];
}
