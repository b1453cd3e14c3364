// Statistics counters that every search thread bumps without a lock: the
// search's node counts, the evaluation's and the tables' probe counts.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every thread slot has one shard: a cache line or two holding its own part
// of every counter. A thread bumps only its shard (one writer, so no
// increment is lost and no line bounces between cores at every node), and a
// read sums the shards. The main thread's shard is built in; a helper's is
// made when `mt` first gives its slot a thread, and kept.
inline constexpr int MAX_COUNTER_SHARDS = 64;  // the most thread slots there can be
inline constexpr int COUNTERS_PER_SHARD = 16;  // the most ShardedCounters the engine has

struct alignas(64) CounterShard {
  std::atomic<uint64_t> cell[COUNTERS_PER_SHARD] = {};
};

inline CounterShard main_counter_shard;
// Shards 0 .. counter_shard_count - 1 exist; set only while no search runs.
inline std::atomic<CounterShard*> counter_shards[MAX_COUNTER_SHARDS] = {&main_counter_shard};
inline std::atomic<int> counter_shard_count{1};
// The calling thread's shard: its thread slot's.
inline thread_local CounterShard* own_counter_shard = &main_counter_shard;

// Makes the shard of every slot below count that has none; false when there
// is no memory for one (the slots up to there have theirs).
inline bool reserve_counter_shards(int count) {
  for (int k = counter_shard_count.load(std::memory_order_relaxed); k < count; k++) {
    CounterShard* shard = new (std::nothrow) CounterShard;
    if (!shard) return false;
    counter_shards[k].store(shard, std::memory_order_release);
    counter_shard_count.store(k + 1, std::memory_order_release);
  }
  return true;
}

// The first cells of every shard belong to counters whose cell is fixed at
// compile time (a search's counters, made afresh with every search, and bumped
// at every node without a look-up of their cell); the others are handed out
// one by one to the engine-wide counters made at start-up.
inline constexpr int FIXED_COUNTER_CELLS = 3;

inline int next_counter_cell() {
  static int cells = FIXED_COUNTER_CELLS;
  if (cells == COUNTERS_PER_SHARD) {
    std::fprintf(stderr, "more statistics counters than COUNTERS_PER_SHARD\n");
    std::abort();
  }
  return cells++;
}

// One counter: a cell of every shard. An engine-wide counter takes the next
// cell when it is made at start-up, and every bump reads the cell number (a
// line of its own, which no thread ever writes). A counter with FIXED_CELL
// (below FIXED_COUNTER_CELLS) uses that cell and starts from 0 when it is
// made: only while nothing else counts on that cell.
template <typename T, int FIXED_CELL = -1>
struct alignas(64) ShardedCounter {
  static_assert(FIXED_CELL < FIXED_COUNTER_CELLS, "a fixed cell is one of the first ones");
  const int cell = FIXED_CELL >= 0 ? FIXED_CELL : next_counter_cell();

  ShardedCounter() {
    if constexpr (FIXED_CELL >= 0) store(0);
  }
  ShardedCounter(const ShardedCounter&) = delete;
  ShardedCounter& operator=(const ShardedCounter&) = delete;

  int index() const {
    if constexpr (FIXED_CELL >= 0) return FIXED_CELL;
    else return cell;
  }
  T load(std::memory_order = std::memory_order_relaxed) const {
    uint64_t sum = 0;
    const int shards = counter_shard_count.load(std::memory_order_acquire);
    for (int k = 0; k < shards; k++)
      sum += counter_shards[k].load(std::memory_order_relaxed)->cell[index()].load(std::memory_order_relaxed);
    return T(sum);
  }
  // The calling thread's part alone.
  T own() const { return T(own_counter_shard->cell[index()].load(std::memory_order_relaxed)); }
  // Sets the total; only while no search runs.
  void store(T v, std::memory_order = std::memory_order_relaxed) {
    const int shards = counter_shard_count.load(std::memory_order_acquire);
    for (int k = 0; k < shards; k++)
      counter_shards[k].load(std::memory_order_relaxed)->cell[index()].store(0, std::memory_order_relaxed);
    main_counter_shard.cell[index()].store(uint64_t(v), std::memory_order_relaxed);
  }
  T operator=(T v) {  // as std::atomic: the value, so that a = b = 0 works
    store(v);
    return v;
  }
  operator T() const { return load(); }
};

// Plain increment of a shared word: a relaxed load and store, no locked
// read-modify-write. Used where an increment lost to another thread costs
// nothing but precision (split counts, history counters).
template <typename T>
inline void bump(std::atomic<T>& counter, T by = 1) {
  counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}
// The same on the calling thread's shard of a counter: nothing is lost.
template <typename T, int FIXED_CELL>
inline void bump(ShardedCounter<T, FIXED_CELL>& counter, T by = 1) {
  bump(own_counter_shard->cell[counter.index()], uint64_t(by));
}
