// Statistics counters that every search thread bumps without a lock: the
// search's node counts, the evaluation's and the tables' probe counts.
#pragma once
#include <atomic>
#include <cstdint>

// Counters are kept in one shard per search thread, each on its own cache
// line: a thread bumps only its shard (one writer, so no increment is lost
// and no line bounces between cores at every node), and a read sums them.
// counter_shard is the calling thread's shard: its thread slot.
inline constexpr int COUNTER_SHARDS = 4;  // one per thread slot
inline thread_local int counter_shard = 0;

template <typename T>
struct ShardedCounter {
  struct alignas(64) Shard {
    std::atomic<T> value{0};
  };
  Shard shard[COUNTER_SHARDS];

  T load(std::memory_order = std::memory_order_relaxed) const {
    T sum = 0;
    for (const Shard& s : shard) sum += s.value.load(std::memory_order_relaxed);
    return sum;
  }
  // The calling thread's part alone.
  T own() const { return shard[counter_shard].value.load(std::memory_order_relaxed); }
  // Sets the total; only while no search runs.
  void store(T v, std::memory_order = std::memory_order_relaxed) {
    for (Shard& s : shard) s.value.store(0, std::memory_order_relaxed);
    shard[0].value.store(v, std::memory_order_relaxed);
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
  bump(counter.shard[counter_shard].value, by);
}
