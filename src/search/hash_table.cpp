// Transposition table: allocation, size, clearing, and the probe and store
// rules.
#include "search/hash_table.h"

#include <algorithm>

#include "eval/eval_cache.h"

HashTables hash_tables;

HashStats hash_stats;

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;

// Mate scores are kept relative to the node that stores them and turned back
// into distances from the root when probed, so a mate found through a
// transposition at another ply keeps its true distance.
int score_to_table(int score, int ply) {
  if (score > MATE_BOUND) return score + 100 * (ply + 1);
  if (score < -MATE_BOUND) return score - 100 * (ply + 1);
  return score;
}

int score_from_table(int stored, int ply) {
  if (stored > MATE_BOUND) return stored - 100 * (ply + 1);
  if (stored < -MATE_BOUND) return stored + 100 * (ply + 1);
  return stored;
}

// The table exists from the start of the process, so nothing ever meets a
// null table, whatever the order of initialisation.
struct DefaultTables {
  DefaultTables() { tt_resize(DEFAULT_TT_BUCKETS); }
} default_tables;

}  // namespace

bool tt_resize(uint32_t buckets) {
  uint32_t n = table_count(buckets);
  // New arrays first: on failure the old table stays in service.
  TTBucket* white = allocate_zeroed<TTBucket>(n);
  TTBucket* black = white ? allocate_zeroed<TTBucket>(n) : nullptr;
  if (!black) {
    delete[] white;
    return false;
  }
  delete[] hash_tables.tt_table[WHITE];
  delete[] hash_tables.tt_table[BLACK];
  hash_tables.tt_table[WHITE] = white;
  hash_tables.tt_table[BLACK] = black;
  hash_tables.tt_mask = n - 1;
  return true;
}

// Called only while no search runs: one plain fill of each array does what a
// relaxed store per field would, at a fraction of the cost.
void tt_clear() {
  const size_t bytes = (size_t(hash_tables.tt_mask) + 1) * sizeof(TTBucket);
  for (int side = 0; side < 2; side++) zero_table(hash_tables.tt_table[side], bytes);
  eval_cache_clear();
}

void reset_hash_counters() {
  for (auto* c : {&hash_stats.tt_probes, &hash_stats.tt_hits}) c->store(0, RELAXED);
}

// Half the bytes go to each side's array; the smallest power of two not
// below that, in 32-byte buckets.
uint32_t tt_size_command(int megabytes) {
  uint64_t per_side = megabytes_to_bytes(megabytes, MAX_TT_MEGABYTES) / 2;
  tt_resize(uint32_t(power_of_two_at_least(per_side) / sizeof(TTBucket)));
  return 2 * (hash_tables.tt_mask + 1);
}

int tt_size_within(uint64_t bytes) {
  tt_resize(uint32_t(power_of_two_at_most(bytes / 2 / sizeof(TTBucket))));
  return int(tt_bytes() >> 20);
}

int tt_hashfull() {
  constexpr uint32_t SAMPLE_BUCKETS = 250;  // per side: 1000 entries in all
  const uint32_t buckets = std::min<uint32_t>(SAMPLE_BUCKETS, hash_tables.tt_mask + 1);
  const int age = hash_tables.search_age.load(RELAXED);
  int used = 0;
  for (int side = 0; side < 2; side++)
    for (uint32_t i = 0; i < buckets; i++)
      for (const TTEntry& e : hash_tables.tt_table[side][i].slot)
        if ((e.key_low.load(RELAXED) | e.key_high.load(RELAXED)) != 0 && (e.flags.load(RELAXED) >> TT_AGE_SHIFT) == age)
          used++;
  return int(used * 1000 / (4 * buckets));
}

uint64_t tt_bytes() { return (uint64_t(hash_tables.tt_mask) + 1) * sizeof(TTBucket) * 2; }

TTProbe tt_probe(int side, int draft, int ply, uint64_t key, int alpha, int beta) {
  bump(hash_stats.tt_probes);
  TTProbe p;
  TTBucket& bucket = hash_tables.tt_table[side][uint32_t(key) & hash_tables.tt_mask];
  bool found = false, avoid_null = false;
  for (TTEntry& e : bucket.slot) {
    if (!key_matches(e.key_low, e.key_high, key)) continue;
    int value = score_from_table(e.score.load(RELAXED), ply);
    int flags = e.flags.load(RELAXED);
    int depth = e.depth.load(RELAXED);
    p.score = value;
    p.move = e.move.load(RELAXED);
    p.draft = depth;
    if (flags & TT_FLAG_MATE_THREAT) p.mate_threat = 1;
    int bound = (flags & TT_FLAG_BOUND_MASK) + BOUND_EXACT;
    p.bound = bound;
    if (depth >= draft) {
      if (bound == BOUND_EXACT || (bound == BOUND_LOWER && value >= beta) ||
          (bound == BOUND_UPPER && value <= alpha)) {
        bump(hash_stats.tt_hits);
        p.result = bound;
        return p;
      }
    }
    // An upper bound almost deep enough says a null move would fail low here
    // too: the search may skip trying it.
    if (bound == BOUND_UPPER && depth >= draft - 4 && value < beta) avoid_null = true;
    found = true;
  }
  if (!found) return p;
  bump(hash_stats.tt_hits);
  p.result = avoid_null ? PROBE_AVOID_NULL : PROBE_FOUND;
  return p;
}

void tt_store(int side, int draft, int ply, uint64_t key, int bound, int score, Move move,
              int mate_threat) {
  int16_t value = int16_t(score_to_table(score, ply));
  int age = hash_tables.search_age.load(RELAXED) & 31;
  TTBucket& bucket = hash_tables.tt_table[side][uint32_t(key) & hash_tables.tt_mask];
  TTEntry& s0 = bucket.slot[0];
  TTEntry& s1 = bucket.slot[1];
  TTEntry* target = &s1;
  int s0_depth = s0.depth.load(RELAXED);
  // Slot 0 keeps the deepest result of the current search; an entry of an
  // earlier search no longer protects it.
  if (!(draft < s0_depth && (s0.flags.load(RELAXED) >> TT_AGE_SHIFT) == age)) {
    if (s0_depth >= s1.depth.load(RELAXED)) {
      s1.key_low.store(s0.key_low.load(RELAXED), RELAXED);
      s1.key_high.store(s0.key_high.load(RELAXED), RELAXED);
      s1.move.store(s0.move.load(RELAXED), RELAXED);
      s1.score.store(s0.score.load(RELAXED), RELAXED);
      s1.depth.store(uint8_t(s0_depth), RELAXED);
      s1.flags.store(s0.flags.load(RELAXED), RELAXED);
    }
    target = &s0;
  }
  target->key_low.store(uint32_t(key), RELAXED);
  target->key_high.store(uint32_t(key >> 32), RELAXED);
  target->move.store(move, RELAXED);
  target->score.store(value, RELAXED);
  target->depth.store(uint8_t(draft), RELAXED);
  target->flags.store(
      uint8_t((bound - BOUND_EXACT) | (mate_threat ? TT_FLAG_MATE_THREAT : 0) | (age << TT_AGE_SHIFT)),
      RELAXED);
}

Move tt_lookup_move(int side, uint64_t key) {
  bump(hash_stats.tt_probes);
  TTBucket& bucket = hash_tables.tt_table[side][uint32_t(key) & hash_tables.tt_mask];
  Move move = 0;
  bool hit = false;
  for (TTEntry& e : bucket.slot) {
    if (!key_matches(e.key_low, e.key_high, key)) continue;
    move = e.move.load(RELAXED);
    hit = true;
    if ((e.flags.load(RELAXED) & TT_FLAG_BOUND_MASK) + BOUND_EXACT == BOUND_EXACT) break;
  }
  if (hit) bump(hash_stats.tt_hits);
  return move;
}
