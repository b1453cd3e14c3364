// Evaluation hash and pawn hash: allocation, sizes, clearing and counters.
#include "eval/eval_cache.h"

EvalCaches eval_caches;

EvalStats eval_stats;

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;

// A zeroed table of at least `entries` (a power of two) in place of `table`;
// when memory is short the old one stays in service and the answer is false.
template <typename T>
bool replace_table(T*& table, uint32_t& mask, uint32_t entries) {
  uint32_t n = table_count(entries);
  T* fresh = allocate_zeroed<T>(n);
  if (!fresh) return false;
  delete[] table;
  table = fresh;
  mask = n - 1;
  return true;
}

// The caches exist from the start of the process, so nothing ever meets a
// null cache, whatever the order of initialisation.
struct DefaultCaches {
  DefaultCaches() {
    eval_hash_resize(DEFAULT_EVAL_HASH_ENTRIES);
    pawn_hash_resize(DEFAULT_PAWN_HASH_ENTRIES);
  }
} default_caches;

}  // namespace

bool eval_hash_resize(uint32_t entries) {
  return replace_table(eval_caches.eval_hash, eval_caches.eval_hash_mask, entries);
}

bool pawn_hash_resize(uint32_t entries) {
  return replace_table(eval_caches.pawn_hash, eval_caches.pawn_hash_mask, entries);
}

// Called only while no search runs: one plain fill per table.
void eval_cache_clear() {
  // Before start-up has made them, there is nothing to clear.
  if (eval_caches.eval_hash)
    zero_table(eval_caches.eval_hash, (uint64_t(eval_caches.eval_hash_mask) + 1) * sizeof(EvalHashEntry));
  if (eval_caches.pawn_hash)
    zero_table(eval_caches.pawn_hash, (uint64_t(eval_caches.pawn_hash_mask) + 1) * sizeof(PawnHashEntry));
}

void reset_eval_counters() {
  for (auto* c : {&eval_stats.full_evals, &eval_stats.lazy_evals, &eval_stats.eval_hash_probes,
                  &eval_stats.eval_hash_hits, &eval_stats.pawn_hash_probes, &eval_stats.pawn_hash_hits})
    c->store(0, RELAXED);
}

uint32_t eval_hash_size_command(int megabytes) {
  uint64_t bytes = megabytes_to_bytes(megabytes, MAX_SIDE_HASH_MEGABYTES);
  eval_hash_resize(uint32_t(power_of_two_at_least(bytes) / sizeof(EvalHashEntry)));
  return eval_caches.eval_hash_mask + 1;
}

uint32_t pawn_hash_size_command(int megabytes) {
  uint64_t bytes = megabytes_to_bytes(megabytes, MAX_SIDE_HASH_MEGABYTES);
  pawn_hash_resize(uint32_t(power_of_two_at_least(bytes) / sizeof(PawnHashEntry)));
  return eval_caches.pawn_hash_mask + 1;
}
