// What the process-wide hash tables (the search's transposition table, the
// evaluation's caches) have in common: power-of-two sizes, zeroed arrays that
// fail softly when memory is short, and the test of a key split over two
// atomic words.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

inline uint64_t power_of_two_at_least(uint64_t n) {
  uint64_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// The largest power of two not above n, 1 for n below 2.
inline uint64_t power_of_two_at_most(uint64_t n) {
  uint64_t p = 1;
  while (p <= n / 2) p <<= 1;
  return p;
}

// A table count as a power of two of at least one slot.
inline uint32_t table_count(uint64_t wanted) {
  uint64_t p = power_of_two_at_least(std::max<uint64_t>(wanted, 1));
  return uint32_t(std::min<uint64_t>(p, uint64_t(1) << 31));
}

// Zeroed array of n records, or nullptr when memory is short.
template <typename T>
T* allocate_zeroed(uint32_t n) {
  return new (std::nothrow) T[n]();
}

// Megabytes in, bytes out, with the request clamped to [0, max_mb].
inline uint64_t megabytes_to_bytes(int megabytes, int max_mb) {
  return uint64_t(std::clamp(megabytes, 0, max_mb)) << 20;
}

// Zeroes a table of atomic fields while no search runs (every field's zero
// is all zero bytes). Wide stores in a loop of our own, not memset: the
// library's fill of large blocks is a string instruction that an
// instruction-counting profile charges once per byte, which would hide the
// search's own figure in the bench.
[[gnu::optimize("no-tree-loop-distribute-patterns")]] inline void zero_table(void* table, uint64_t bytes) {
  static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<uint16_t>::is_always_lock_free &&
                    std::atomic<uint8_t>::is_always_lock_free,
                "lock-free atomics hold their value alone");
  uint64_t* words = static_cast<uint64_t*>(table);
  const uint64_t n = bytes / 8, blocks = n / 8;
  for (uint64_t b = 0; b < blocks; b++)
    for (int k = 0; k < 8; k++) words[8 * b + k] = 0;
  for (uint64_t i = 8 * blocks; i < n; i++) words[i] = 0;
}

inline bool key_matches(const std::atomic<uint32_t>& low, const std::atomic<uint32_t>& high,
                        uint64_t key) {
  return low.load(std::memory_order_relaxed) == uint32_t(key) &&
         high.load(std::memory_order_relaxed) == uint32_t(key >> 32);
}
