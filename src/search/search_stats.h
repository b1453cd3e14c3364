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

// Relaxed increment: counters are statistics and may lag.
template <typename T>
inline void bump(std::atomic<T>& counter, T by = 1) {
  counter.fetch_add(by, std::memory_order_relaxed);
}
