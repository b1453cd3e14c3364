// Split points: a node of the main search whose remaining moves idle threads
// search together. Each joining thread gets a copy of the position in a pool
// record and takes the node's moves one at a time from the owner's picker;
// the first beta cutoff stops all of them. The owner (the master) works there
// too, then waits for the others and goes on with the node's result. While
// it waits it helps only below its own node: work elsewhere could keep it
// busy long after its node is done, and the whole line above it with it.
// A thread that falls idle while split points are under way joins the one
// with the most depth left that still has moves to hand out.
//
// Locks: smp_lock before any split_lock; a parent's split_lock before those
// of its workers.
#include "eval/personality.h"
#include "search/move_picker.h"
#include "search/search_limits.h"
#include "search/search_listener.h"
#include "search/search_params.h"
#include "search/search_run.h"
#include "search/search_stats.h"
#include "search/threads.h"

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;
constexpr auto ACQUIRE = std::memory_order_acquire;
constexpr auto RELEASE = std::memory_order_release;

// First free record of a slot, or null. Called under smp_lock, so no two
// callers take the same record; the acquire pairs with the release of the
// slot's thread giving its record back.
Searcher* free_record(int slot) {
  Searcher* records = thread_slots[slot]->records;
  if (!records) return nullptr;
  for (int k = 0; k < RECORDS_PER_THREAD; k++)
    if (records[k].in_use.load(ACQUIRE) == 0) return &records[k];
  return nullptr;
}

bool stopped(const Searcher& s) {
  return s.stop.load(RELAXED) != 0 || s.run->abort_search.load(RELAXED) != 0;
}

// Whether the thread of a slot, idle, may join the split node of m: a
// master waiting at its own node only where m works for that node.
bool may_join(const ThreadSlot& slot, const Searcher* m) {
  const Searcher* own_node = slot.waiting_at.load(RELAXED);
  if (!own_node) return true;
  while (m && m != own_node) m = m->split_parent;
  return m != nullptr;
}

// The killers below the node come along too: those the record last held
// belong to another part of the tree.
void copy_killers(Searcher& to, const Searcher& from, int first_ply) {
  for (int i = first_ply; i < MAX_PLY; i++) {
    to.stack[i].killer[0] = from.stack[i].killer[0];
    to.stack[i].killer[1] = from.stack[i].killer[1];
  }
}

// Whether the split node of s still takes workers: under way, moves left in
// its picker, not stopped. Under s's split_lock.
bool takes_workers(const Searcher& s) {
  return s.joinable && s.n_workers.load(RELAXED) != 0 && !stopped(s);
}

// The split node's alpha into a worker's copy of the node when it has risen
// since the worker took its move; true when it had.
bool raise_alpha(Searcher& p, const PlyRecord& pn, PlyRecord& n) {
  spin_lock(p.split_lock);
  const int alpha = pn.alpha;
  spin_unlock(p.split_lock);
  if (alpha <= n.alpha) return false;
  n.alpha = alpha;
  return true;
}

}  // namespace

void Searcher::attach(int slot, Searcher& record) {
  record.copy_from(*this);
  copy_killers(record, *this, ply + 1);
  record.split_parent = this;
  record.run = run;
  record.stop.store(0, RELAXED);
  record.slot_index = slot;
  record.in_use.store(1, RELAXED);
  thread_slots[slot]->searcher.store(&record, RELAXED);
  workers[slot].store(&record, RELAXED);
  n_workers.fetch_add(1, RELAXED);
}

// The master's own record is taken before any helper's: with its records run
// dry, helpers would otherwise work at a node that its master had left.
bool Searcher::split_node() {
  const int count = thread_count.load(RELAXED);
  // A look without the lock first: most offers find no idle thread.
  bool idle = false;
  for (int j = 0; j < count; j++)
    if (thread_slots[j]->state.load(RELAXED) == SLOT_IDLE) idle = true;
  if (!idle) return false;

  spin_lock(smp_lock);
  // A stop already sent down (under smp_lock) would miss workers joined now.
  Searcher* own = stopped(*this) ? nullptr : free_record(slot_index);
  if (!own) {
    spin_unlock(smp_lock);
    return false;
  }
  own->in_use.store(1, RELAXED);  // reserved for the master
  for (int j = 0; j < count; j++) {
    // The acquire pairs with the slot's own step to IDLE, after which its
    // waiting_at is the one in force.
    const ThreadSlot& slot = *thread_slots[j];
    if (slot.state.load(ACQUIRE) != SLOT_IDLE || !may_join(slot, this)) continue;
    if (Searcher* record = free_record(j)) attach(j, *record);
  }
  if (n_workers.load(RELAXED) == 0) {
    own->in_use.store(0, RELAXED);
    spin_unlock(smp_lock);
    return false;
  }
  attach(slot_index, *own);
  joinable = true;
  joinable_splits.fetch_add(1, RELAXED);
  // The slots taken here, listed while they are known: once the lock is
  // released a worker may finish and leave before it is woken.
  int taken[MAX_THREADS];
  int n_taken = 0;
  for (int j = 0; j < count; j++)
    if (workers[j].load(RELAXED)) {
      thread_slots[j]->state.store(SLOT_WORKING, RELEASE);
      if (j != slot_index) taken[n_taken++] = j;
    }
  ThreadSlot& mine = *thread_slots[slot_index];
  Searcher* const outer = mine.waiting_at.load(RELAXED);
  mine.waiting_at.store(this, RELAXED);
  spin_unlock(smp_lock);
  // Every thread taken is woken, outside the lock: one that had blocked
  // while idle has its state changed under it, and this thread is about to
  // wait for it.
  for (int k = 0; k < n_taken; k++) thread_slots[taken[k]]->wake();

  bump(run->stats.splits);
  thread_loop(slot_index, this);
  spin_lock(split_lock);
  close_to_joining();  // when stopped before its moves ran out
  spin_unlock(split_lock);
  // Back to the work this node belongs to: the wait of an outer split
  // point, if any, is in force again before this thread can next be idle.
  mine.waiting_at.store(outer, RELAXED);
  // The master's own share leaves its killers to the rest of its line.
  copy_killers(*this, *own, ply);
  return true;
}

void Searcher::close_to_joining() {
  if (!joinable) return;
  joinable = false;
  joinable_splits.fetch_sub(1, RELAXED);
}

bool join_split_under_way(int slot_index) {
  // A look without the lock first: idle threads look often, and most split
  // points have given out their last moves.
  if (joinable_splits.load(RELAXED) == 0) return false;
  const int count = thread_count.load(RELAXED);
  ThreadSlot& mine = *thread_slots[slot_index];
  spin_lock(smp_lock);
  // Under smp_lock no master leaves a split node that has workers, so the
  // records from each slot's innermost split node up through the nodes they
  // work for stay put. Nodes higher up have more work left, and a cutoff
  // there is rarer.
  Searcher* best = nullptr;
  int best_depth = 0;
  if (mine.state.load(RELAXED) == SLOT_IDLE) {
    for (int j = 0; j < count; j++)
      for (Searcher* s = thread_slots[j]->waiting_at.load(RELAXED); s; s = s->split_parent) {
        if (s->n_workers.load(ACQUIRE) == 0 || !may_join(mine, s)) continue;
        spin_lock(s->split_lock);
        if (takes_workers(*s) && s->stack[s->ply].depth > best_depth) {
          best = s;
          best_depth = s->stack[s->ply].depth;
        }
        spin_unlock(s->split_lock);
      }
  }
  Searcher* record = best ? free_record(slot_index) : nullptr;
  if (record) {
    spin_lock(best->split_lock);
    int idle = SLOT_IDLE;
    if (takes_workers(*best) && mine.state.compare_exchange_strong(idle, SLOT_WORKING, RELAXED))
      best->attach(slot_index, *record);
    else
      record = nullptr;
    spin_unlock(best->split_lock);
  }
  spin_unlock(smp_lock);
  if (record) bump(record->run->stats.joins);
  return record != nullptr;
}

void Searcher::work_at_split() {
  if (split_parent->root_shared) {
    work_at_root();
    return;
  }
  Searcher& p = *split_parent;
  const int sp = ply;  // the split ply: this record is a copy taken there
  PlyRecord& pn = p.stack[sp];
  PlyRecord* n = stack + sp;
  const bool node_in_check = in_check();
  n->quiet_count = 0;  // this thread's own, for its history malus
  for (;;) {
    // The next move from the owner's picker, with the node's window as it
    // stands now: the rising alpha is shared through the split node.
    spin_lock(p.split_lock);
    Move m;
    for (;;) {
      m = p.next_move();
      if (m == 0) break;
      n->current = pn.current;
      n->current_move = pn.current_move;
      n->scores[pn.current - 1] = pn.scores[pn.current - 1];
      n->gen_stage = pn.gen_stage;
      n->legal_moves = pn.legal_moves;
      n->alpha = pn.alpha;
      n->beta = pn.beta;
      n->bound = pn.bound;
      n->best_score = pn.best_score;
      n->best_move = pn.best_move;
      if (m == n->excluded || (!node_in_check && (run->rules & RULE_EXCHANGE) && exchange_pruned(m))) continue;
      if (enter_move(m, node_in_check)) break;
    }
    if (m == 0) {
      p.close_to_joining();
      spin_unlock(p.split_lock);
      break;
    }
    n->legal_moves = ++pn.legal_moves;
    spin_unlock(p.split_lock);

    child_depth(m, node_in_check);
    int a = 0;
    PlyRecord* c = pstack;
    const bool pruned = (run->rules & RULE_LMP) && late_move_pruned(node_in_check);
    if (!pruned) reduce_child();
    if (pruned || futile(m, node_in_check)) {
      leave_move();
    } else {
      if (run->rules & RULE_HISTORY) note_quiet(*n, m);
      // Every move here is a later move of the node: a null-window scout
      // first, the full window when it lands inside.
      set_child(*c, -n->alpha - 1, -n->alpha, CUT_NODE);
      search();
      a = -c->best_score;
      // Past alpha as it stood when the move was taken: another worker may
      // have raised it since (a node with a window). Against the alpha in
      // force the move needs a scout again, not the full window at once.
      if (!stopped(*this) && a > n->alpha && a < n->beta && raise_alpha(p, pn, *n) &&
          a <= n->alpha) {
        set_child(*c, -n->alpha - 1, -n->alpha, CUT_NODE);
        search();
        a = -c->best_score;
      }
      if (!stopped(*this) && research_child(*n, *c, a, true)) {
        search();
        a = -c->best_score;
      }
      // A stopped search leaves its moves on the board; the record is given
      // back as it is and set up afresh when next taken.
      if (stopped(*this)) break;
      leave_move();

      if (take_score(m, a)) {
        note_cutoff(m);  // quiet moves only
        spin_lock(smp_lock);
        spin_lock(p.split_lock);
        p.close_to_joining();
        p.stop_workers();
        copy_result();
        spin_unlock(p.split_lock);
        spin_unlock(smp_lock);
        break;
      }
    }
    spin_lock(p.split_lock);
    if (pn.best_score < n->best_score) copy_result();
    spin_unlock(p.split_lock);
  }
  leave_split();
}

void Searcher::leave_split() {
  Searcher& p = *split_parent;
  spin_lock(p.split_lock);
  p.workers[slot_index].store(nullptr, RELAXED);
  p.n_workers.fetch_sub(1, RELEASE);  // the master's wait reads it with acquire
  spin_unlock(p.split_lock);
  in_use.store(0, RELEASE);
}

bool Searcher::split_root() {
  RootSplit& root_split = run->root_split;
  const int count = stack[0].count;
  bool left = false;
  for (int i = 0; i < count; i++) {
    root_split.taken[i] = root_split.done[i];
    if (!root_split.done[i]) left = true;
  }
  root_split.raised = -1;
  if (!left) return false;
  root_shared = true;
  const bool split = split_node();
  root_shared = false;
  return split;
}

// The root's alpha stays put while its moves are shared (only the main
// thread raises it, between splits), so every scout here is against the
// alpha the move was taken with. A move's score for the next iteration's
// order is the nodes this thread spent on it.
void Searcher::work_at_root() {
  Searcher& p = *split_parent;
  PlyRecord& pr = p.stack[0];
  PlyRecord* r = stack;
  SearchRun& sr = *run;
  RootSplit& root_split = sr.root_split;
  for (;;) {
    spin_lock(p.split_lock);
    int i = 0;
    while (i < pr.count && root_split.taken[i]) i++;
    if (i == pr.count) {
      p.close_to_joining();
      spin_unlock(p.split_lock);
      break;
    }
    root_split.taken[i] = 1;
    const Move m = pr.moves[i];
    // Read by the status report.
    std::atomic_ref<int32_t>(pr.current).store(i, RELAXED);
    std::atomic_ref<Move>(pr.current_move).store(m, RELAXED);
    spin_unlock(p.split_lock);
    // The listener hears from the main thread alone.
    if (slot_index == 0)
      sr.listener.on_root_move(sr.iteration_depth.load(RELAXED), m, i + 1, sr.elapsed_ms());

    do_move(m);
    ply = 1;
    pstack = stack + 1;
    const uint64_t before = sr.stats.nodes.own();
    PlyRecord* c = pstack;
    c->extended = 0;
    c->reduction = 0;
    c->depth = r->depth - DEPTH_UNIT;
    set_child(*c, -r->alpha - 1, -r->alpha, CUT_NODE);
    search();
    const int a = -c->best_score;
    if (stopped(*this)) break;  // the record is set up afresh when next taken
    undo_move();
    ply = 0;
    pstack = stack;
    const uint64_t spent = sr.stats.nodes.own() - before;

    if (a > r->alpha) {
      spin_lock(smp_lock);
      spin_lock(p.split_lock);
      // The first to beat alpha; a later one stays undone and the main
      // thread searches it again.
      if (!stopped(*this)) {
        root_split.raised = i;
        p.close_to_joining();
        p.stop_workers();
      }
      spin_unlock(p.split_lock);
      spin_unlock(smp_lock);
      break;
    }
    spin_lock(p.split_lock);
    root_split.done[i] = 1;
    pr.scores[i] = spent < uint64_t(ROOT_BEST_SCORE) ? int32_t(spent) : ROOT_BEST_SCORE - 1;
    spin_unlock(p.split_lock);
  }
  leave_split();
}

void Searcher::copy_result() {
  Searcher& p = *split_parent;
  const int sp = ply;
  PlyRecord& pn = p.stack[sp];
  const PlyRecord& n = stack[sp];
  pn.best_score = n.best_score;
  pn.best_move = n.best_move;
  pn.bound = n.bound;
  pn.alpha = n.alpha;
  pn.beta = n.beta;
  if (n.bound == BOUND_EXACT) copy_pv(pn, n, sp);
}

void Searcher::stop_workers() {
  const int count = thread_count.load(RELAXED);
  for (int j = 0; j < count; j++) {
    Searcher* r = workers[j].load(RELAXED);
    if (!r) continue;
    spin_lock(r->split_lock);
    r->stop.store(1, RELAXED);
    r->stop_workers();
    spin_unlock(r->split_lock);
  }
}
