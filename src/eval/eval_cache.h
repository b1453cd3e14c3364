// The evaluation's two process-wide caches, the evaluation hash and the pawn
// hash, and the counters of the evaluation and its caches.
//
// All search threads read and write the caches without a lock. Every field is
// an atomic word of its own size, read and written whole with relaxed order, so
// a reader may see a mixture of two entries but never a torn field.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/hash_slots.h"
#include "board/sharded_counter.h"

// ---- evaluation hash ----

// Scores from White's point of view; info = eval_flags | hanging << 8.
struct EvalHashEntry {
  std::atomic<uint32_t> key_low{0};
  std::atomic<uint32_t> key_high{0};
  std::atomic<int16_t> score{0};
  std::atomic<int16_t> lazy_score{0};
  std::atomic<uint16_t> info{0};
  uint16_t unused = 0;
};
static_assert(sizeof(EvalHashEntry) == 16, "an evaluation hash entry is 16 bytes");


// ---- pawn hash ----

// Score is White's minus Black's; bit f of a passed-files byte is file f.
struct PawnHashEntry {
  std::atomic<uint32_t> key_low{0};
  std::atomic<uint32_t> key_high{0};
  std::atomic<int16_t> score{0};
  std::atomic<uint8_t> white_passed_files{0};
  std::atomic<uint8_t> black_passed_files{0};
  uint32_t unused = 0;
};
static_assert(sizeof(PawnHashEntry) == 16, "a pawn hash entry is 16 bytes");

// The two caches, process-wide: allocated at start-up, replaced only by a
// resize, owned by no search record.
struct EvalCaches {
  EvalHashEntry* eval_hash = nullptr;
  uint32_t eval_hash_mask = 0;
  PawnHashEntry* pawn_hash = nullptr;
  uint32_t pawn_hash_mask = 0;
};
extern EvalCaches eval_caches;

// The entry a key maps to (direct-mapped, low key word AND mask).
inline EvalHashEntry& eval_hash_slot(uint64_t key) {
  return eval_caches.eval_hash[uint32_t(key) & eval_caches.eval_hash_mask];
}
inline PawnHashEntry& pawn_hash_slot(uint64_t key) {
  return eval_caches.pawn_hash[uint32_t(key) & eval_caches.pawn_hash_mask];
}
// Asks the cache for the entry as soon as the move that reaches its position
// is made: the probe follows a little later, and would otherwise wait for
// memory at nearly every node of the quiescence search.
inline void prefetch_eval_entry(uint64_t key) { __builtin_prefetch(&eval_hash_slot(key)); }

// ---- counters ----

// Statistics only, reset by the search driver at the start of a search; one
// shard per thread, so no evaluation pays for a shared cache line.
struct EvalStats {
  ShardedCounter<uint64_t> full_evals;
  ShardedCounter<uint64_t> lazy_evals;
  ShardedCounter<uint64_t> eval_hash_probes, eval_hash_hits;
  ShardedCounter<uint64_t> pawn_hash_probes, pawn_hash_hits;
};
extern EvalStats eval_stats;

void reset_eval_counters();

// ---- sizes ----

// Start-up sizes: 256 entries each.
inline constexpr uint32_t DEFAULT_EVAL_HASH_ENTRIES = 256;
inline constexpr uint32_t DEFAULT_PAWN_HASH_ENTRIES = 256;
// Largest size the commands accept, in megabytes; larger requests are clamped.
inline constexpr int MAX_SIDE_HASH_MEGABYTES = 2048;

// Replace a cache with a zeroed one of the given count (rounded up to a power
// of two, at least 1). When memory cannot be had the old cache stays and the
// call returns false.
bool eval_hash_resize(uint32_t entries);
bool pawn_hash_resize(uint32_t entries);
// Empties both caches.
void eval_cache_clear();

// Size commands: megabytes in, the entry count of the cache in place
// afterwards out.
uint32_t eval_hash_size_command(int megabytes);
uint32_t pawn_hash_size_command(int megabytes);
