// Clock commands, the budget of a move and the stop rules.
#include "driver/time_control.h"

#include <gtest/gtest.h>

namespace {

struct AllocationCase {
  const char* name;
  int mps;
  const char* base;
  int inc;
  int plies;
  bool doubled;
  int alloc, max;
};

TEST(TimeAllocation, BudgetsFromTheClock) {
  const AllocationCase cases[] = {
      {"40 moves in 5 minutes", 40, "5", 0, 0, false, 7125, 149500},
      {"doubled after a set-up", 40, "5", 0, 0, true, 14250, 149500},
      {"whole game with increment", 0, "2:30", 12, 0, false, 15144, 74500},
      {"last move before the control, White", 40, "5", 0, 78, false, 285000, 299000},
      {"last move before the control, Black", 40, "5", 0, 79, false, 285000, 299000},
      {"first move of the next control", 40, "5", 0, 80, false, 7125, 149500},
      {"clock under one second", 0, "0:00", 0, 0, false, 0, -500},
  };
  for (const AllocationCase& c : cases) {
    TimeControl tc;
    tc_level(tc, c.mps, c.base, c.inc);
    allocate_time(tc, c.plies, c.doubled);
    EXPECT_EQ(tc.alloc_time, c.alloc) << c.name;
    EXPECT_EQ(tc.max_time, c.max) << c.name;
  }
}

TEST(TimeAllocation, LevelReadsMinutesAndSeconds) {
  TimeControl tc;
  tc_level(tc, 40, "5", 0);
  EXPECT_EQ(tc.moves_per_control, 40);
  EXPECT_EQ(tc.engine_time, 300000);
  EXPECT_EQ(tc.opponent_time, 300000);
  tc_level(tc, 0, "2:30", 12);
  EXPECT_EQ(tc.engine_time, 150000);
  EXPECT_EQ(tc.increment, 12000);
}

TEST(TimeAllocation, FixedTimeAndDepthExcludeEachOther) {
  TimeControl tc;
  tc_st(tc, 5);
  tc.engine_time = 1000;  // the clock does not matter under st
  allocate_time(tc, 10, false);
  EXPECT_EQ(tc.alloc_time, 5000);
  EXPECT_EQ(tc.max_time, 5000);

  tc_time(tc, 6000);  // a clock update cancels st
  EXPECT_EQ(tc.move_time, TIME_NONE);
  allocate_time(tc, 0, false);
  EXPECT_EQ(tc.alloc_time, 60000 / 30 * 95 / 100);

  tc_sd(tc, 6);  // a depth limit: no time limit at all
  allocate_time(tc, 0, false);
  EXPECT_EQ(tc.alloc_time, TIME_NONE);
  EXPECT_EQ(tc.max_time, TIME_NONE);
  tc_otim(tc, 100);
  EXPECT_EQ(tc.max_depth, NO_DEPTH_LIMIT);
}

struct PollCase {
  const char* name;
  int elapsed;
  int root, prev;  // White's view
  int engine_side;
  bool stop;
};

// Clocks far beyond the int range saturate; nothing wraps into a negative or
// tiny budget.
TEST(TimeAllocation, HugeClocksSaturate) {
  constexpr int BIG = 2147483647;
  TimeControl tc;
  tc_level(tc, 40, "99999999999", BIG);
  EXPECT_EQ(tc.engine_time, BIG);
  EXPECT_EQ(tc.increment, BIG);
  allocate_time(tc, 0, false);
  EXPECT_EQ(tc.alloc_time, 2040109464);  // (clock + 39 increments) / 40, less 5 %
  EXPECT_EQ(tc.max_time, (BIG - 1000) / 2);
  tc_level(tc, 0, "35791395:99999", 0);  // minutes alone just fit
  EXPECT_EQ(tc.engine_time, BIG);
  tc_level(tc, 1, "-99999999999", -BIG);
  EXPECT_EQ(tc.engine_time, -BIG - 1);
  allocate_time(tc, 0, false);
  EXPECT_EQ(tc.alloc_time, -2040109465);
  EXPECT_EQ(tc.max_time, -BIG - 1);  // the clock less one second
  EXPECT_TRUE(poll_time_exceeded(tc, 0, 0, 100, 0, false));  // twelve times a hopeless budget

  tc_time(tc, BIG);
  tc_otim(tc, -BIG);
  EXPECT_EQ(tc.engine_time, BIG);
  EXPECT_EQ(tc.opponent_time, -BIG - 1);

  // A huge st stays a fixed time and does not turn into "no fixed time".
  tc_st(tc, BIG);
  EXPECT_EQ(tc.move_time, BIG - 1);
  allocate_time(tc, 0, false);
  EXPECT_EQ(tc.alloc_time, BIG - 1);
  EXPECT_FALSE(poll_time_exceeded(tc, 1000000, 0, 0, 0, false));
}

TEST(TimeAllocation, PollStopsByScoreChange) {
  // alloc 1000, max 10000: the factor decides between them.
  const PollCase cases[] = {
      {"steady score, under budget", 999, 0, 0, 0, false},
      {"steady score, at budget", 1000, 0, 0, 0, true},
      {"score rose by 50: twice the budget", 1999, 50, 0, 0, false},
      {"score rose by 50, past twice", 2000, 50, 0, 0, true},
      {"fell by 30: one and a half", 1499, -30, 0, 0, false},
      {"fell by 30, past one and a half", 1500, -30, 0, 0, true},
      {"fell by 60: six times", 5999, -60, 0, 0, false},
      {"fell by 100: twelve times, capped by max", 9999, -100, 0, 0, false},
      {"hard limit", 10000, -100, 0, 0, true},
      {"black engine sees the fall", 5999, 60, 0, 1, false},
      {"winning score keeps the factor at one", 1000, 2100, 2500, 0, true},
      {"losing score keeps the factor at one", 1000, -2000, 0, 0, true},
  };
  for (const PollCase& c : cases) {
    TimeControl tc;
    tc.alloc_time = 1000;
    tc.max_time = 10000;
    EXPECT_EQ(poll_time_exceeded(tc, c.elapsed, c.root, c.prev, c.engine_side, false), c.stop) << c.name;
  }
}

TEST(TimeAllocation, PollExceptions) {
  TimeControl tc;
  tc.alloc_time = 1000;
  tc.max_time = 10000;
  tc.infinite = true;
  EXPECT_FALSE(poll_time_exceeded(tc, 50000, 0, 0, 0, false));
  tc.infinite = false;
  // A score in doubt: only the hard limit applies.
  EXPECT_FALSE(poll_time_exceeded(tc, 9999, 0, 0, 0, true));
  EXPECT_TRUE(poll_time_exceeded(tc, 10000, 0, 0, 0, true));

  // No clock (sd): the budget is the largest int and no factor may overflow.
  tc.alloc_time = tc.max_time = TIME_NONE;
  EXPECT_FALSE(poll_time_exceeded(tc, 2000000000, -100, 0, 0, false));
  EXPECT_FALSE(poll_time_exceeded(tc, 2000000000, 0, 0, 0, false));
  // A negative hard limit (clock under a second) stops at the first poll.
  tc.max_time = -500;
  EXPECT_TRUE(poll_time_exceeded(tc, 0, 0, 0, 0, false));
}

TEST(TimeAllocation, SoftStopAfterThreeQuarters) {
  TimeControl tc;
  tc.alloc_time = 1000;
  EXPECT_FALSE(soft_time_exceeded(tc, 749));
  EXPECT_TRUE(soft_time_exceeded(tc, 750));
  tc.infinite = true;
  EXPECT_FALSE(soft_time_exceeded(tc, 5000));
  tc.infinite = false;
  tc.alloc_time = TIME_NONE;
  EXPECT_FALSE(soft_time_exceeded(tc, 1000000000));
}

}  // namespace
