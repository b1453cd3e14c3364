#include "search/hash_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "eval/eval_cache.h"

namespace {

// Keys with the same low word share a bucket; the high word tells them apart.
constexpr uint64_t key_in_bucket(uint32_t bucket, uint32_t tag) {
  return (uint64_t(tag) << 32) | bucket;
}

class HashTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tt_resize(16));
    ASSERT_TRUE(eval_hash_resize(16));
    ASSERT_TRUE(pawn_hash_resize(16));
    hash_tables.search_age = 0;
    reset_hash_counters();
  }
  void TearDown() override { hash_tables.search_age = 0; }

  static TTProbe probe(uint64_t key, int draft, int alpha, int beta, int ply = 0, int side = WHITE) {
    return tt_probe(side, draft, ply, key, alpha, beta);
  }
  static const TTEntry& slot(uint64_t key, int i, int side = WHITE) {
    return hash_tables.tt_table[side][uint32_t(key) & hash_tables.tt_mask].slot[i];
  }
};

TEST(DraftTest, RoundsEighthsToNearestPly) {
  struct { int depth, draft; } cases[] = {
      {0, 0}, {3, 0}, {4, 1}, {8, 1}, {11, 1}, {12, 2}, {16, 2}, {-4, 0}, {-12, -1}};
  for (auto c : cases) EXPECT_EQ(draft_of(c.depth), c.draft) << c.depth;
}

TEST_F(HashTableTest, MateScoresAreRelativeToTheStoringNode) {
  struct { int score, store_ply, probe_ply, expected; } cases[] = {
      {9000, 3, 3, 9000},   {9000, 3, 5, 8800},   {-9000, 3, 5, -8800},
      {5000, 3, 5, 5000},   {-5000, 3, 5, -5000}, {120, 3, 5, 120},
      {9700, 0, 2, 9500},   {-9800, 1, 0, -9900},
  };
  uint32_t bucket = 0;
  for (auto c : cases) {
    uint64_t key = key_in_bucket(bucket++, 7);
    tt_store(WHITE, 4, c.store_ply, key, BOUND_EXACT, c.score, 0x1234, 0);
    TTProbe p = probe(key, 4, -SCORE_INFINITY, SCORE_INFINITY, c.probe_ply);
    EXPECT_EQ(p.result, BOUND_EXACT);
    EXPECT_EQ(p.score, c.expected) << c.score << " stored at ply " << c.store_ply;
  }
}

TEST_F(HashTableTest, ProbeResultsByBoundDraftAndWindow) {
  // One entry per case, draft 6 unless stated; probe asks for draft 6, window (0, 100).
  struct { int bound, score, entry_draft, expected; } cases[] = {
      {BOUND_EXACT, 50, 6, BOUND_EXACT},
      {BOUND_EXACT, 50, 5, PROBE_FOUND},
      {BOUND_LOWER, 100, 6, BOUND_LOWER},
      {BOUND_LOWER, 99, 6, PROBE_FOUND},   // below beta: no cutoff
      {BOUND_UPPER, 0, 6, BOUND_UPPER},
      {BOUND_UPPER, 1, 6, PROBE_AVOID_NULL},
      {BOUND_UPPER, -50, 2, PROBE_AVOID_NULL},  // draft D - 4
      {BOUND_UPPER, -50, 1, PROBE_FOUND},       // draft D - 5
      {BOUND_UPPER, 100, 2, PROBE_FOUND},       // not below beta
      {BOUND_LOWER, 50, 2, PROBE_FOUND},
  };
  uint32_t bucket = 0;
  for (auto c : cases) {
    uint64_t key = key_in_bucket(bucket++, 99);
    tt_store(BLACK, c.entry_draft, 0, key, c.bound, c.score, 0x4321, 0);
    TTProbe p = probe(key, 6, 0, 100, 0, BLACK);
    EXPECT_EQ(p.result, c.expected) << "bound " << c.bound << " score " << c.score
                                    << " draft " << c.entry_draft;
    EXPECT_EQ(p.score, c.score);
    EXPECT_EQ(p.move, 0x4321u);
    EXPECT_EQ(p.draft, c.entry_draft);
  }
  EXPECT_EQ(hash_stats.tt_probes.load(), 10u);
  EXPECT_EQ(hash_stats.tt_hits.load(), 10u);
}

TEST_F(HashTableTest, MissCarriesNothingAndCountsOnlyTheProbe) {
  uint64_t key = key_in_bucket(3, 1);
  tt_store(WHITE, 5, 0, key, BOUND_EXACT, 10, 0x55, 1);
  // Same bucket, other high word; and the same key in the other side's array.
  for (auto [k, side] : {std::pair{key_in_bucket(3, 2), WHITE}, std::pair{key, BLACK}}) {
    TTProbe p = probe(k, 1, -100, 100, 0, side);
    EXPECT_EQ(p.result, PROBE_MISS);
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(p.move, 0u);
    EXPECT_EQ(p.draft, 0);
    EXPECT_EQ(p.mate_threat, 0);
  }
  EXPECT_EQ(hash_stats.tt_probes.load(), 2u);
  EXPECT_EQ(hash_stats.tt_hits.load(), 0u);
}

TEST_F(HashTableTest, LowerBoundBelowBetaLetsTheOtherSlotDecide) {
  uint64_t key = key_in_bucket(5, 42);
  tt_store(WHITE, 6, 0, key, BOUND_LOWER, 50, 0x11, 0);  // slot 0
  tt_store(WHITE, 3, 0, key, BOUND_EXACT, 70, 0x22, 1);  // shallower: slot 1
  ASSERT_EQ(slot(key, 0).depth.load(), 6);
  ASSERT_EQ(slot(key, 1).depth.load(), 3);

  TTProbe deep = probe(key, 5, 0, 100);
  EXPECT_EQ(deep.result, PROBE_FOUND);
  EXPECT_EQ(deep.score, 70);  // the later slot's values win
  EXPECT_EQ(deep.move, 0x22u);
  EXPECT_EQ(deep.draft, 3);
  EXPECT_EQ(deep.mate_threat, 1);

  EXPECT_EQ(probe(key, 3, 0, 100).result, BOUND_EXACT);
  // A lower bound that does cut ends the scan at slot 0.
  TTProbe cut = probe(key, 5, 0, 40);
  EXPECT_EQ(cut.result, BOUND_LOWER);
  EXPECT_EQ(cut.move, 0x11u);
  EXPECT_EQ(cut.mate_threat, 0);
}

TEST_F(HashTableTest, ReplacementByDraftAndAge) {
  uint64_t deep = key_in_bucket(9, 1), shallow = key_in_bucket(9, 2),
           later = key_in_bucket(9, 3), last = key_in_bucket(9, 4);
  hash_tables.search_age = 7;
  tt_store(WHITE, 8, 0, deep, BOUND_EXACT, 1, 1, 0);
  tt_store(WHITE, 2, 0, shallow, BOUND_EXACT, 2, 2, 0);
  // A deeper entry of this search keeps slot 0; the shallow one goes to slot 1.
  EXPECT_EQ(slot(deep, 0).key_high.load(), 1u);
  EXPECT_EQ(slot(deep, 1).key_high.load(), 2u);
  EXPECT_EQ(slot(deep, 0).flags.load() >> TT_AGE_SHIFT, 7);

  // Next search: the old deep entry no longer protects slot 0; it moves to slot 1.
  hash_tables.search_age = 8;
  tt_store(WHITE, 2, 0, later, BOUND_UPPER, 3, 3, 0);
  EXPECT_EQ(slot(deep, 0).key_high.load(), 3u);
  EXPECT_EQ(slot(deep, 1).key_high.load(), 1u);
  EXPECT_EQ(slot(deep, 1).depth.load(), 8);
  EXPECT_EQ(slot(deep, 1).flags.load(), (7 << TT_AGE_SHIFT) | (BOUND_EXACT - 3));

  // Equal draft replaces slot 0 even in the same search; slot 0 (draft 2)
  // is shallower than slot 1 (draft 8), so slot 1 keeps its entry.
  tt_store(WHITE, 2, 0, last, BOUND_LOWER, 4, 4, 1);
  EXPECT_EQ(slot(deep, 0).key_high.load(), 4u);
  EXPECT_EQ(slot(deep, 0).flags.load(),
            (8 << TT_AGE_SHIFT) | TT_FLAG_MATE_THREAT | (BOUND_LOWER - 3));
  EXPECT_EQ(slot(deep, 1).key_high.load(), 1u);
  EXPECT_EQ(probe(later, 1, 0, 1).result, PROBE_MISS);
}

TEST_F(HashTableTest, PonderLookupStopsAtExactEntry) {
  uint64_t key = key_in_bucket(2, 5);
  // Slot 0 exact, slot 1 a lower bound: the exact move is the answer.
  tt_store(BLACK, 9, 0, key, BOUND_EXACT, 0, 0xA, 0);
  tt_store(BLACK, 1, 0, key, BOUND_LOWER, 0, 0xB, 0);
  EXPECT_EQ(tt_lookup_move(BLACK, key), 0xAu);
  // Slot 0 not exact: the later match takes its place.
  uint64_t other = key_in_bucket(4, 5);
  tt_store(BLACK, 9, 0, other, BOUND_UPPER, 0, 0xC, 0);
  tt_store(BLACK, 1, 0, other, BOUND_LOWER, 0, 0xD, 0);
  EXPECT_EQ(tt_lookup_move(BLACK, other), 0xDu);
  EXPECT_EQ(tt_lookup_move(WHITE, other), 0u);
  EXPECT_EQ(hash_stats.tt_probes.load(), 3u);
  EXPECT_EQ(hash_stats.tt_hits.load(), 2u);
}

TEST_F(HashTableTest, ClearEmptiesEveryTable) {
  for (uint32_t i = 0; i < 64; i++) {
    tt_store(i & 1, 3, 0, key_in_bucket(i, 0), BOUND_EXACT, 5, 7, 0);
  }
  // A zero key would match a zeroed entry, so use keys with a non-zero high word.
  eval_hash_slot(1).key_high = 9;
  pawn_hash_slot(1).key_high = 9;
  tt_clear();
  for (uint32_t i = 0; i < 64; i++)
    EXPECT_EQ(probe(key_in_bucket(i, 0) | (uint64_t(1) << 40), 0, -1, 1, 0, i & 1).result,
              PROBE_MISS);
  for (uint32_t i = 0; i <= hash_tables.tt_mask; i++)
    for (int side = 0; side < 2; side++)
      for (auto& e : hash_tables.tt_table[side][i].slot) {
        EXPECT_EQ(e.key_low.load() | e.key_high.load() | e.move.load(), 0u);
        EXPECT_EQ(e.depth.load() | e.flags.load(), 0);
      }
  EXPECT_EQ(eval_hash_slot(1).key_high.load(), 0u);
  EXPECT_EQ(pawn_hash_slot(1).key_high.load(), 0u);
}

TEST_F(HashTableTest, SizeCommandsFromMegabytes) {
  EXPECT_EQ(tt_size_command(64), 2097152u);
  EXPECT_EQ(hash_tables.tt_mask + 1, 1u << 20);
  EXPECT_EQ(tt_size_command(3), 131072u);  // 1.5 MB per side rounds up to 2 MB
  // Zero or negative sizes still leave one slot.
  EXPECT_EQ(tt_size_command(0), 2u);
  EXPECT_EQ(hash_tables.tt_mask, 0u);
  // A one-bucket table still stores and probes.
  tt_store(WHITE, 2, 0, 0x123456789ull, BOUND_EXACT, 33, 0x77, 0);
  EXPECT_EQ(probe(0x123456789ull, 2, 0, 1).score, 33);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// With the address space capped the largest sizes cannot be had: the old
// tables must stay in service and report their own size.
void resize_beyond_the_address_limit() {
  tt_resize(64);
  eval_hash_resize(64);
  pawn_hash_resize(64);
  rlimit limit{512u << 20, 512u << 20};
  setrlimit(RLIMIT_AS, &limit);
  bool ok = tt_size_command(100000) == 128 && hash_tables.tt_mask == 63 &&
            eval_hash_size_command(2048) == 64 && pawn_hash_size_command(4096) == 64 &&
            !tt_resize(1u << 31);
  tt_store(BLACK, 1, 0, 77, BOUND_EXACT, 5, 9, 0);
  ok = ok && tt_lookup_move(BLACK, 77) == 9;
  std::exit(ok ? 0 : 1);
}

TEST(HashTableDeathTest, FailedAllocationKeepsTheOldTables) {
  EXPECT_EXIT(resize_beyond_the_address_limit(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
