// The counters of one search, shared by all its threads without a lock.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/sharded_counter.h"

struct SearchStats {
  // Every search counts on the same cells of the threads' shards: one search
  // runs at a time, and each starts its counters from 0.
  ShardedCounter<uint64_t, 0> nodes;   // main-search nodes of depth > 0 and quiescence nodes
  ShardedCounter<uint64_t, 1> qnodes;
  ShardedCounter<uint64_t, 2> tbhits;  // bitbase probes that answered
  std::atomic<uint64_t> poll_at{0};  // node count of the next input poll (advanced under the poll lock)
  std::atomic<uint32_t> splits{0};
  std::atomic<uint32_t> bad_splits{0};
  std::atomic<uint32_t> joins{0};  // idle threads that joined a split point under way
};
