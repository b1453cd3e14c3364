/*
 * Checks that each size command turns megabytes into a slot count, returns it and leaves the
 * matching mask in the shared caches.
 */
#include "eval/eval_cache.h"

#include <gtest/gtest.h>

namespace {

TEST(EvalCache, SizeCommandsFromMegabytes) {
  // 4 * 1048576 bytes / 262144 slots = 16 bytes a slot.
  EXPECT_EQ(eval_hash_size_command(4), 262144u);
  EXPECT_EQ(eval_caches.eval_hash_mask + 1, 262144u);
  EXPECT_EQ(pawn_hash_size_command(1), 65536u);
  EXPECT_EQ(eval_caches.pawn_hash_mask + 1, 65536u);
  // Zero or negative sizes still leave one slot.
  EXPECT_EQ(eval_hash_size_command(-5), 1u);
  EXPECT_EQ(eval_caches.eval_hash_mask, 0u);
  EXPECT_EQ(pawn_hash_size_command(0), 1u);
  EXPECT_EQ(eval_caches.pawn_hash_mask, 0u);
  // The caches are global, so the one-slot sizes would otherwise outlast this test.
  eval_hash_resize(DEFAULT_EVAL_HASH_ENTRIES);
  pawn_hash_resize(DEFAULT_PAWN_HASH_ENTRIES);
}

}  // namespace
