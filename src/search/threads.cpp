// Thread slots and their life: start-up, sleeping between searches, spinning
// while idle during one, working at split points, ending.
#include "search/threads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>

#include "search/move_picker.h"

namespace {
ThreadSlot main_slot;
Searcher main_records[RECORDS_PER_THREAD];
}  // namespace

ThreadSlot* thread_slots[MAX_THREADS] = {&main_slot};
Searcher* search_searcher = &main_records[0];
// Read at every node: kept off the line of smp_lock, which every split writes.
alignas(64) std::atomic<int> thread_count{1};
alignas(64) std::atomic<int> smp_lock{0};
// Read by every idle thread while it spins, written at every split: a line
// of its own, off smp_lock's.
alignas(64) std::atomic<int> joinable_splits{0};

namespace {

// Pauses an idle helper spins through before it blocks: some tens of
// microseconds, about as long as a split point takes to come up while the
// other threads search.
constexpr int IDLE_SPINS = 2048;
std::atomic<int> idle_spin_limit{IDLE_SPINS};  // a test lowers it
// Pauses between two looks of an idle thread for a split point under way,
// doubled after every look that found none, up to the most. A look is made
// under smp_lock, which the threads that split need too; at eight threads,
// with a look every 16 pauses, three looks in four found nothing (a master
// may join only below its own node), and backing off took two thirds of
// the looks away.
constexpr int JOIN_GAP_FIRST = 16;
constexpr int JOIN_GAP_MOST = 128;

struct JoinPacing {
  int64_t pauses = 0;  // a master may wait through a long analysis
  int64_t next = JOIN_GAP_FIRST;
  int gap = JOIN_GAP_FIRST;
  bool due() { return ++pauses >= next; }  // after a pause: time for a look
  void looked(bool joined) {
    if (joined) {
      *this = JoinPacing();
      return;
    }
    gap = std::min(2 * gap, JOIN_GAP_MOST);
    next = pauses + gap;
  }
};

// Time a thread spends idle during a search, into its slot's count.
struct IdleClock {
  std::atomic<uint64_t>& total;
  int64_t since = -1;  // steady-clock nanoseconds, -1 while not idle
  static int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void start() {
    if (since < 0) since = now();
  }
  void stop() {
    if (since < 0) return;
    bump(total, uint64_t(now() - since));
    since = -1;
  }
};

constexpr auto RELAXED = std::memory_order_relaxed;
constexpr auto ACQUIRE = std::memory_order_acquire;
constexpr auto RELEASE = std::memory_order_release;

void* helper_main(void* arg) {
  const int slot = int(reinterpret_cast<intptr_t>(arg));
  own_counter_shard = counter_shards[slot].load(ACQUIRE);
  own_history = thread_slots[slot]->history;  // made with the slot, before the thread
  thread_loop(slot, nullptr);
  thread_slots[slot]->alive.store(0, RELEASE);
  thread_slots[slot]->wake();  // the slot outlives its threads
  return nullptr;
}

// The slot of helper j with its records, its history tables and the counter
// shards up to it; false when memory runs out.
bool provide_slot(int j) {
  if (!thread_slots[j]) {
    thread_slots[j] = new (std::nothrow) ThreadSlot;
    if (!thread_slots[j]) return false;
  }
  if (!reserve_counter_shards(j + 1)) return false;
  ThreadSlot& slot = *thread_slots[j];
  if (!slot.records) slot.records = new (std::nothrow) Searcher[RECORDS_PER_THREAD];
  if (!slot.history) slot.history = new (std::nothrow) HistoryTables();
  return slot.records && slot.history;
}

// The records of a slot whose thread has been told to end: it is asleep
// between searches and holds none.
void release_records(ThreadSlot& slot) {
  delete[] slot.records;
  slot.records = nullptr;
  delete slot.history;
  slot.history = nullptr;
}

// Sets a slot's state and wakes its thread should it be sleeping on it.
void set_state(ThreadSlot& slot, int state) {
  slot.state.store(state, RELEASE);
  slot.wake();
}

// Blocks the slot's thread while its state stays `state`.
void block_while(ThreadSlot& slot, int state) {
  slot.block_until([&] { return slot.state.load(ACQUIRE) != state; });
}

}  // namespace

// POSIX threads rather than std::thread: with exceptions off, a std::thread
// that cannot be created ends the process, and a refused thread must leave
// the engine running with the threads it has.
bool start_helper_thread(int j) {
  ThreadSlot& slot = *thread_slots[j];
  // An ended thread of this slot may still be on its way out.
  slot.block_until([&] { return slot.alive.load(ACQUIRE) == 0; });
  slot.searcher.store(nullptr, RELAXED);
  slot.waiting_at.store(nullptr, RELAXED);
  slot.state.store(SLOT_CREATED, RELAXED);
  slot.alive.store(1, RELAXED);
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0;
  if (started) {
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    started = pthread_create(&thread, &attr, helper_main, reinterpret_cast<void*>(intptr_t(j))) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    slot.alive.store(0, RELAXED);
    slot.state.store(SLOT_EXIT, RELAXED);
    return false;
  }
  // The new thread announces itself by leaving CREATED.
  block_while(slot, SLOT_CREATED);
  return true;
}

int set_threads(int n, ThreadStarter start) {
  if (n < 1) n = 1;
  if (n > MAX_THREADS) n = MAX_THREADS;
  int count = 1;
  for (int j = 1; j < MAX_THREADS; j++) {
    if (j < n && count == j) {
      if (!provide_slot(j)) continue;
      if (thread_slots[j]->state.load(ACQUIRE) == SLOT_EXIT && !start(j)) continue;
      count++;
    } else if (thread_slots[j]) {
      ThreadSlot& slot = *thread_slots[j];
      if (slot.state.load(RELAXED) != SLOT_EXIT) set_state(slot, SLOT_EXIT);  // its thread leaves its loop and ends
      release_records(slot);
    }
  }
  thread_count.store(count, RELAXED);
  main_slot.records = main_records;
  Searcher& root = main_records[0];
  search_searcher = &root;
  root.in_use.store(1, RELAXED);
  root.slot_index = 0;
  main_slot.searcher.store(&root, RELAXED);
  main_slot.state.store(SLOT_WORKING, RELAXED);
  return count;
}

void thread_loop(int slot_index, Searcher* split) {
  ThreadSlot& slot = *thread_slots[slot_index];
  SpinWait wait;
  IdleClock idle{slot.idle_ns};
  JoinPacing pacing;
  for (;;) {
    const int state = slot.state.load(ACQUIRE);
    if (state != SLOT_IDLE) idle.stop();
    switch (state) {
      case SLOT_CREATED:
        set_state(slot, SLOT_SLEEPING);  // the starting thread waits for this
        break;
      case SLOT_SLEEPING:
        // Between searches: blocked in the kernel until the state changes.
        block_while(slot, SLOT_SLEEPING);
        break;
      case SLOT_IDLE:
        idle.start();
        if (!split) {
          // A helper during a search: spin, to join a split point at once,
          // looking now and then for one under way; still idle after that,
          // block until a split point (or the end of the search) changes the
          // state. Spinning on may keep a thread with work off its core when
          // cores are short.
          catch_up_history();  // while there is nothing else to do
          pacing = JoinPacing();
          for (int spins = 0; slot.state.load(ACQUIRE) == SLOT_IDLE;) {
            if (spins < idle_spin_limit.load(RELAXED)) {
              spins++;
              wait.pause();
              if (!pacing.due()) continue;
              const bool joined = join_split_under_way(slot_index);
              pacing.looked(joined);
              if (joined) break;
            } else {
              block_while(slot, SLOT_IDLE);
            }
          }
          wait = SpinWait();
          break;
        }
        // A master: wait for the workers of its split point; another split
        // point below it may take this thread meanwhile (the state changes).
        if (split->n_workers.load(ACQUIRE) != 0) {
          wait.pause();
          if (pacing.due()) pacing.looked(join_split_under_way(slot_index));
          break;
        }
        spin_lock(smp_lock);
        // Rechecked under the lock: a thread joining late attaches under it.
        if (slot.state.load(RELAXED) == SLOT_IDLE && split->n_workers.load(RELAXED) == 0) {
          slot.searcher.store(split, RELAXED);
          slot.state.store(SLOT_WORKING, RELAXED);
          spin_unlock(smp_lock);
          idle.stop();
          return;
        }
        spin_unlock(smp_lock);
        break;
      case SLOT_WORKING:
        wait = SpinWait();
        pacing = JoinPacing();
        catch_up_history();  // a helper sent to work before it ran idle
        slot.searcher.load(RELAXED)->work_at_split();
        slot.searcher.store(nullptr, RELAXED);
        slot.state.store(SLOT_IDLE, RELEASE);
        break;
      default:  // SLOT_EXIT
        return;
    }
  }
}

void set_idle_spin_limit(int spins) { idle_spin_limit.store(spins > 0 ? spins : IDLE_SPINS, RELAXED); }

void wake_helpers() {
  const int count = thread_count.load(RELAXED);
  for (int j = 0; j < count; j++) thread_slots[j]->idle_ns.store(0, RELAXED);
  for (int j = 1; j < count; j++)
    if (thread_slots[j]->state.load(RELAXED) == SLOT_SLEEPING) set_state(*thread_slots[j], SLOT_IDLE);
}

uint64_t helpers_idle_ns() {
  uint64_t sum = 0;
  const int count = thread_count.load(RELAXED);
  for (int j = 0; j < count; j++) sum += thread_slots[j]->idle_ns.load(RELAXED);
  return sum;
}

void park_helpers() {
  const int count = thread_count.load(RELAXED);
  for (int j = 1; j < count; j++) {
    ThreadSlot& slot = *thread_slots[j];
    SpinWait wait;
    // A helper may still be leaving its last split point: its own step back
    // to IDLE must not overwrite SLEEPING, so wait for it and swap.
    for (int expected = SLOT_IDLE;
         !slot.state.compare_exchange_weak(expected, SLOT_SLEEPING, ACQUIRE, RELAXED);
         expected = SLOT_IDLE) {
      if (expected != SLOT_IDLE && expected != SLOT_WORKING) break;  // not searching at all
      wait.pause();
    }
    // One blocked while idle wakes to sleep on SLEEPING and to count its
    // idle time to this search.
    slot.wake();
  }
}
