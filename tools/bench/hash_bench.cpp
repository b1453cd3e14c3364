// Speed of the transposition table: stores and probes of pseudo-random keys
// in a 64 MB table, where nearly every access misses the cache, and in the
// start-up table of 256 buckets, where all stay cached.
//   talvern_bench hash [megabytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "search/hash_table.h"

namespace {

uint64_t next_key(uint64_t& state) {  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 2685821657736338717ull;
}

void measure(const char* label) {
  constexpr int OPS = 20'000'000;
  uint64_t state = 88172645463325252ull;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < OPS; i++) {
    uint64_t key = next_key(state);
    tt_store(i & 1, int(key >> 58), i & 31, key, BOUND_EXACT + int(key % 3), int(key % 2000) - 1000,
             Move(key >> 40), 0);
  }
  auto t1 = std::chrono::steady_clock::now();
  state = 88172645463325252ull;
  uint64_t found = 0;
  for (int i = 0; i < OPS; i++) {
    uint64_t key = next_key(state);
    found += tt_probe(i & 1, 20, i & 31, key, -50, 50).result != PROBE_MISS;
  }
  auto t2 = std::chrono::steady_clock::now();
  double store_s = std::chrono::duration<double>(t1 - t0).count();
  double probe_s = std::chrono::duration<double>(t2 - t1).count();
  std::printf("%s: tt_store %.1f M/s, tt_probe %.1f M/s (%.0f%% found)\n", label,
              OPS / store_s / 1e6, OPS / probe_s / 1e6, 100.0 * found / OPS);
}

void hash_speed(const std::vector<std::string>& args) {
  int mb = args.empty() ? 64 : std::atoi(args[0].c_str());
  tt_size_command(mb);
  char label[64];
  std::snprintf(label, sizeof label, "ht %d (%u buckets per side)", mb, hash_tables.tt_mask + 1);
  measure(label);
  tt_resize(DEFAULT_TT_BUCKETS);
  measure("ht start-up size (256 buckets per side)");
}

}  // namespace

TALVERN_BENCH("hash", hash_speed);
