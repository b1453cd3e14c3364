// Global search counters, shared by all search threads without a lock.
#pragma once
#include <atomic>
#include <cstdint>

struct SearchStats {
  std::atomic<uint64_t> nodes{0};    // main-search nodes of depth > 0 and quiescence nodes
  std::atomic<uint64_t> qnodes{0};
  std::atomic<uint64_t> poll_at{0};  // node count of the next input poll (advanced under the global lock)
  std::atomic<uint64_t> full_evals{0};
  std::atomic<uint64_t> lazy_evals{0};
  std::atomic<uint32_t> splits{0};
  std::atomic<uint32_t> bad_splits{0};
};

extern SearchStats search_stats;

// Plain increment of a shared counter: a relaxed load and store, no locked
// read-modify-write on every node. Counters are statistics; with several
// threads an increment may be lost, which costs nothing but precision. The
// poll point is safe either way: it is tested and advanced under the lock.
template <typename T>
inline void bump(std::atomic<T>& counter, T by = 1) {
  counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}
