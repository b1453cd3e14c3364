// The transposition table (one array per side to move). The evaluation's
// caches, which the same commands size and clear, are in eval/eval_cache.h.
//
// All search threads read and write the table without a lock. Every field is
// an atomic word of its own size, read and written whole with relaxed order, so
// a reader may see a mixture of two entries but never a torn field; callers
// check a hash move for pseudo-legality before trusting it.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/hash_slots.h"
#include "board/sharded_counter.h"
#include "board/types.h"

// ---- transposition table ----

// flags: bits 0-1 bound type - 3, bit 2 mate threat, bits 3-7 age.
struct TTEntry {
  std::atomic<uint32_t> key_low{0};
  std::atomic<uint32_t> key_high{0};
  std::atomic<uint32_t> move{0};
  std::atomic<int16_t> score{0};
  std::atomic<uint8_t> depth{0};  // draft in whole plies
  std::atomic<uint8_t> flags{0};
};
static_assert(sizeof(TTEntry) == 16, "a table entry is 16 bytes");

// Slot 0 keeps the deeper result of the current search, slot 1 always takes
// what slot 0 turns away. One bucket fits in half a cache line.
struct alignas(32) TTBucket {
  TTEntry slot[2];
};
static_assert(sizeof(TTBucket) == 32, "a bucket is 32 bytes");

inline constexpr int TT_FLAG_BOUND_MASK = 0x03;
inline constexpr int TT_FLAG_MATE_THREAT = 0x04;
inline constexpr int TT_AGE_SHIFT = 3;

// What a score found with the window (alpha, beta) proves: at least beta
// fails high, at most alpha fails low, anything between is exact.
constexpr int bound_of(int score, int alpha, int beta) {
  return score >= beta ? BOUND_LOWER : score > alpha ? BOUND_EXACT : BOUND_UPPER;
}

// The table, process-wide: allocated at start-up, replaced only by a
// resize, owned by no Searcher.
struct HashTables {
  TTBucket* tt_table[2] = {nullptr, nullptr};  // indexed by the side to move
  uint32_t tt_mask = 0;                        // buckets per side array - 1
  // Age written into every entry stored during the current search: the
  // game ply & 31, set by the search driver when a search starts.
  std::atomic<int> search_age{0};
};
extern HashTables hash_tables;

// Asks the cache for a bucket as soon as the move that reaches its position
// is made: the probe follows a little later, and with a table far larger
// than the cache it would otherwise wait for memory.
inline void prefetch_tt_bucket(int side, uint64_t key) {
  __builtin_prefetch(&hash_tables.tt_table[side][uint32_t(key) & hash_tables.tt_mask]);
}

// ---- counters ----

// Statistics only, reset by the search driver at the start of a search; one
// shard per thread, so no probe pays for a shared cache line.
struct HashStats {
  ShardedCounter<uint64_t> tt_probes, tt_hits;
};
extern HashStats hash_stats;

void reset_hash_counters();

// ---- sizes ----

// Start-up size: 256 buckets per side array.
inline constexpr uint32_t DEFAULT_TT_BUCKETS = 256;
// Largest size the command accepts, in megabytes; larger requests are clamped.
inline constexpr int MAX_TT_MEGABYTES = 2047;

// Replace the table with a zeroed one of the given bucket count per side
// (rounded up to a power of two, at least 1). When memory cannot be had the
// old table stays and the call returns false.
bool tt_resize(uint32_t buckets);
// Empties the table, and the evaluation's caches with it: every stored
// result goes at once.
void tt_clear();

// Size command: megabytes in, the entry count to report out (buckets * 2) of
// the table in place afterwards.
uint32_t tt_size_command(int megabytes);
// The largest table that fits in the given bytes (both side arrays
// together), at least one bucket per side; the megabytes it takes come back.
// A GUI's size is a ceiling: rounding it up would take memory not offered.
int tt_size_within(uint64_t bytes);
// Bytes the table takes now, both side arrays.
uint64_t tt_bytes();
// How full the table is with this search's entries, per mille, from a sample
// of the first entries of both side arrays.
int tt_hashfull();

// ---- probe and store ----

// Draft of a depth in eighths of a ply: whole plies, a remainder of half a ply
// or more rounds up; (d + 4) / 8 for the positive depths that reach the table.
constexpr int draft_of(int depth) {
  return depth / DEPTH_UNIT + (depth % DEPTH_UNIT >= DEPTH_UNIT / 2);
}

// What a probe found. result is PROBE_MISS, PROBE_AVOID_NULL, PROBE_FOUND or a
// bound type that decides the node; score (converted to this ply), move and
// draft are those of the last matching entry, all 0 on a miss; mate_threat is
// 1 when any matching entry carries the bit.
struct TTProbe {
  int result = PROBE_MISS;
  int score = 0;
  Move move = 0;
  int draft = 0;
  int bound = 0;  // the entry's bound, 0 when none was found
  int mate_threat = 0;
};
TTProbe tt_probe(int side, int draft, int ply, uint64_t key, int alpha, int beta);
void tt_store(int side, int draft, int ply, uint64_t key, int bound, int score, Move move,
              int mate_threat);

// The stored move of the position, for the ponder move; counts one probe.
Move tt_lookup_move(int side, uint64_t key);
