// The search threads: their slots, the search records they work on, the
// thread count and the split-point lock. They live for the whole process;
// what one search needs of them comes through its run record.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "search/searcher.h"
#include "board/spin_lock.h"
#include "search/search_stats.h"

struct HistoryTables;

// Search records of one thread slot, its share of the searcher pool. A
// thread holds one record for every split point it works at at once: one for
// each split it offered along its line and is still working at (splits nest
// one or more plies apart, each with more than one ply left), and one
// for each split it joined while it waited as a master. A slot whose records
// are all taken neither splits nor joins until one comes back, which costs
// parallelism, never a result. Twelve middlegames searched to depth 12 by
// 12 threads: a thread held at most 11 at once, and 8 or more in one attach
// of 600; sixteen leave room for deeper searches (217 KB each).
inline constexpr int RECORDS_PER_THREAD = 16;

// A slot's life: EXIT (no thread) -> CREATED -> SLEEPING -> IDLE during a
// search -> WORKING at a split point -> IDLE ... -> SLEEPING after the search
// -> EXIT when `mt` lowers the count.
enum SlotState : int {
  SLOT_CREATED = 0,
  SLOT_SLEEPING = 1,
  SLOT_IDLE = 2,
  SLOT_WORKING = 3,
  SLOT_EXIT = 4,
};

// One cache line each: an idle helper spins on its own state.
struct alignas(64) ThreadSlot {
  std::atomic<int> state{SLOT_EXIT};
  std::atomic<Searcher*> searcher{nullptr};  // the record the thread works on while working
  // 1 from the start of the slot's helper thread until it has left its loop,
  // so that a slot is never given a second thread while the first still runs.
  std::atomic<int> alive{0};
  // RECORDS_PER_THREAD records for this slot's thread, null while the slot
  // has no thread. One is taken for the slot under smp_lock and given back
  // by the thread itself.
  Searcher* records = nullptr;
  // The history tables of the slot's thread (search/move_picker.h), made and
  // freed with its records; slot 0's are the main thread's, never these.
  HistoryTables* history = nullptr;
  // The split node this thread waits at as its master, null for a helper
  // between split points. Such a thread joins only split points below that
  // node (Searchers working for it), so that it is free again as soon as
  // its own node is done. Changed under smp_lock.
  std::atomic<Searcher*> waiting_at{nullptr};
  // Time this slot's thread spent idle during the searches since the last
  // wake_helpers (statistics); written by that thread alone.
  std::atomic<uint64_t> idle_ns{0};

  // Blocking and waking the slot's thread. It blocks only under sleep_lock,
  // after it has seen under the lock that it must (its state, or `alive`
  // for the thread that waits for it to end); whoever changes what it waits
  // on takes the lock after the change and then wakes it. So the change is
  // either seen before the thread blocks or wakes it: no wake-up is lost,
  // whatever the order of the stores. (std::atomic::wait is not used: its
  // notify skips the wake-up when it sees no thread waiting, and after a
  // release store nothing orders that look after the store, so a thread
  // that blocks just then may sleep on past the change, and its master
  // spins for it forever.)
  template <typename Done>
  void block_until(Done done) {
    std::unique_lock<std::mutex> lock(sleep_lock);
    while (!done()) woken.wait(lock);
  }
  // After a change that a thread blocked here may wait for.
  void wake() {
    { std::lock_guard<std::mutex> lock(sleep_lock); }
    woken.notify_all();
  }

 private:
  // Off the first line, which idle threads spin on and splits write.
  alignas(64) std::mutex sleep_lock;
  std::condition_variable woken;
};

// Slot 0 (the main thread) is built in; a helper's slot is made when `mt`
// first asks for it and kept, since its thread sleeps on the slot's state
// and may still be leaving when `mt` lowers the count. Its records are
// allocated with its thread and freed when `mt` ends that thread.
extern ThreadSlot* thread_slots[MAX_THREADS];
extern Searcher* search_searcher;  // where the game board is copied before a search: slot 0's first record

// Threads in use, 1 to MAX_THREADS (slots 0 .. thread_count - 1).
extern std::atomic<int> thread_count;
// Guards attaching idle threads to split points and stopping workers; always
// taken before any Searcher's split_lock.
extern std::atomic<int> smp_lock;
// Split nodes open to threads that fall idle while they are under way.
extern std::atomic<int> joinable_splits;

// Starts the helper thread of a slot (state EXIT); false when the platform
// refuses one. Tests substitute their own.
using ThreadStarter = bool (*)(int slot);
bool start_helper_thread(int slot);

// Thread set-up for n threads (clamped to 1..MAX_THREADS): helpers are
// started for slots 1 .. n - 1 that have none, with their records and
// counter shards, and told to end on the other slots. A helper that cannot
// be started or given its memory ends the row there. Returns the number of
// threads now in use (thread_count). Never called during a search.
int set_threads(int n, ThreadStarter start = start_helper_thread);

// The loop of a thread on a slot: a helper's whole life (split null), or a
// master waiting at its split point, which it leaves when all workers there
// are done. Meanwhile the master may work at other split points.
void thread_loop(int slot, Searcher* split);
// An idle thread of the slot joins the split point under way with the most
// depth left that has moves to give and that the thread may join; false
// when there is none (search/split_point.cpp).
bool join_split_under_way(int slot);

// Before the first iteration of a search the sleeping helpers become idle and
// spin, ready to join split points; after the search they sleep again.
void wake_helpers();
void park_helpers();
// The time the helpers spent idle since the last wake_helpers, in all.
uint64_t helpers_idle_ns();

// Pauses an idle helper spins through before it blocks, 0 for the usual
// number: a test lowers it so that helpers block between split points as
// often as they can. Never changed during a search.
void set_idle_spin_limit(int spins);
static_assert(MAX_COUNTER_SHARDS >= MAX_THREADS, "one counter shard per thread slot");
