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

// The first of n cells of every shard, taken for good; a record whose
// counters are made again and again (one per search) takes its cells once.
inline int reserve_counter_cells(int n) {
  static int cells = 0;
  if (cells + n > COUNTERS_PER_SHARD) {
    std::fprintf(stderr, "more statistics counters than COUNTERS_PER_SHARD\n");
    std::abort();
  }
  cells += n;
  return cells - n;
}
inline int next_counter_cell() { return reserve_counter_cells(1); }

// One counter: a cell of every shard. Engine-wide counters are made once at
// start-up, each taking the next cell; a search's are made with the search,
// on cells reserved for them. Every bump reads the cell
// number: a line of its own, which no thread ever writes.
template <typename T>
struct alignas(64) ShardedCounter {
  const int cell = next_counter_cell();

  ShardedCounter() = default;
  // On a cell reserved before (reserve_counter_cells), starting from 0; only
  // while nothing else counts on that cell.
  explicit ShardedCounter(int reserved_cell) : cell(reserved_cell) { store(0); }
  ShardedCounter(const ShardedCounter&) = delete;
  ShardedCounter& operator=(const ShardedCounter&) = delete;

  T load(std::memory_order = std::memory_order_relaxed) const {
    uint64_t sum = 0;
    const int shards = counter_shard_count.load(std::memory_order_acquire);
    for (int k = 0; k < shards; k++)
      sum += counter_shards[k].load(std::memory_order_relaxed)->cell[cell].load(std::memory_order_relaxed);
    return T(sum);
  }
  // The calling thread's part alone.
  T own() const { return T(own_counter_shard->cell[cell].load(std::memory_order_relaxed)); }
  // Sets the total; only while no search runs.
  void store(T v, std::memory_order = std::memory_order_relaxed) {
    const int shards = counter_shard_count.load(std::memory_order_acquire);
    for (int k = 0; k < shards; k++)
      counter_shards[k].load(std::memory_order_relaxed)->cell[cell].store(0, std::memory_order_relaxed);
    main_counter_shard.cell[cell].store(uint64_t(v), std::memory_order_relaxed);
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
template <typename T>
inline void bump(ShardedCounter<T>& counter, T by = 1) {
  bump(own_counter_shard->cell[counter.cell], uint64_t(by));
}
