// Global search counters, shared by all search threads without a lock.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/sharded_counter.h"

struct SearchStats {
  ShardedCounter<uint64_t> nodes;    // main-search nodes of depth > 0 and quiescence nodes
  ShardedCounter<uint64_t> qnodes;
  std::atomic<uint64_t> poll_at{0};  // node count of the next input poll (advanced under the poll lock)
  std::atomic<uint32_t> splits{0};
  std::atomic<uint32_t> bad_splits{0};
  std::atomic<uint32_t> joins{0};       // idle threads that joined a split point under way
  ShardedCounter<uint64_t> idle_ns;     // time search threads spent without work
  ShardedCounter<uint64_t> tbhits;   // bitbase probes that answered
};

extern SearchStats search_stats;
