// Clock commands, the budget of a move and the stop rules.
#include "driver/time_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// Without a move overhead, clocks of eight seconds or more keep the whole
// second of reserve: the budgets of slow games are the classic ones.
TEST(TimeAllocation, BudgetsFromTheClock) {
  const AllocationCase cases[] = {
      {"40 moves in 5 minutes", 40, "5", 0, 0, false, 7125, 149500},
      {"doubled after a set-up", 40, "5", 0, 0, true, 14250, 149500},
      {"whole game with increment", 0, "2:30", 12, 0, false, 15144, 74500},
      {"last move before the control, White", 40, "5", 0, 78, false, 285000, 299000},
      {"last move before the control, Black", 40, "5", 0, 79, false, 285000, 299000},
      {"first move of the next control", 40, "5", 0, 80, false, 7125, 149500},
      {"no clock left", 0, "0:00", 0, 0, false, 0, 0},
  };
  for (const AllocationCase& c : cases) {
    TimeControl tc;
    MoveBudget b;
    tc.move_overhead = 0;
    tc_level(tc, c.mps, c.base, c.inc);
    b = allocate_time(tc, c.plies, c.doubled);
    EXPECT_EQ(b.alloc_time, c.alloc) << c.name;
    EXPECT_EQ(b.max_time, c.max) << c.name;
  }
}

// Fast games, with the default overhead of 10 ms: the reserve shrinks with
// the clock and every move gets time.
TEST(TimeAllocation, FastClocks) {
  struct Case {
    const char* name;
    int clock, inc;
    int alloc, max;
    uint64_t poll_interval;
  } cases[] = {
      // (10000 + 34 * 100 - 35 * 10) / 35 = 372; (9990 - 1000) / 2.
      {"10 s + 0.1 s", 10000, 100, 353, 4495, POLL_INTERVAL},
      // Without an increment each move loses the overhead twice:
      // (3000 - 700) / 35 = 65; (2990 - 373) / 2.
      {"3 s", 3000, 0, 61, 1308, POLL_INTERVAL},
      // (3000 + 34 * 5 - 35 * 15) / 35 = 75.
      {"3 s + 0.005 s", 3000, 5, 71, 1308, POLL_INTERVAL},
      // (1000 + 340 - 350) / 35 = 28; (990 - 123) / 2.
      {"1 s + 0.01 s", 1000, 10, 26, 433, FINE_POLL_INTERVAL},
      {"0.3 s + 0.01 s", 300, 10, 7, 127, FINE_POLL_INTERVAL},
      // Nothing left for the budget after the overheads: the floor of 1 ms.
      {"50 ms", 50, 0, 1, 17, FINE_POLL_INTERVAL},
      {"clock within the overhead", 8, 0, 1, 1, FINE_POLL_INTERVAL},
      {"no clock", 0, 100, 0, 0, FINE_POLL_INTERVAL},
  };
  for (const Case& c : cases) {
    TimeControl tc;
    MoveBudget b;
    tc_level(tc, 0, "0", 0);
    tc.engine_time = c.clock;
    tc.increment = c.inc;
    b = allocate_time(tc, 20, false);
    EXPECT_EQ(b.alloc_time, c.alloc) << c.name;
    EXPECT_EQ(b.max_time, c.max) << c.name;
    EXPECT_EQ(b.poll_interval, c.poll_interval) << c.name;
  }
}

// Over a grid of clocks, increments, overheads and controls: the hard limit
// never takes more than the clock less the overhead and the reserve, the
// budget never more than the hard limit, and while time is left there is a
// budget to search with.
TEST(TimeAllocation, NeverMoreThanIsLeft) {
  const int clocks[] = {-5000, 0, 1, 9, 10, 11, 30, 50, 100, 250, 999, 1000, 3000, 7999, 8000, 60000, 5400000};
  const int increments[] = {0, 10, 100, 1000, 30000};
  const int overheads[] = {0, 10, 200, MOVE_OVERHEAD_MAX};
  const int controls[][2] = {{0, 0}, {40, 0}, {40, 78}, {1, 0}};  // moves per control, plies
  for (int clock : clocks)
    for (int inc : increments)
      for (int overhead : overheads)
        for (const auto& control : controls)
          for (bool doubled : {false, true}) {
            TimeControl tc;
            MoveBudget b;
            tc_level(tc, control[0], "0", 0);
            tc.engine_time = clock;
            tc.increment = inc;
            tc.move_overhead = overhead;
            b = allocate_time(tc, control[1], doubled);
            const int64_t left = std::max(0, clock - overhead);
            const int64_t room = left - std::min<int64_t>(1000, left / 8);
            const std::string at = "clock " + std::to_string(clock) + " inc " + std::to_string(inc) +
                                   " overhead " + std::to_string(overhead) + " mps " +
                                   std::to_string(control[0]) + (doubled ? " doubled" : "");
            EXPECT_LE(b.max_time, std::max<int64_t>(room, clock > 0 ? 1 : 0)) << at;
            EXPECT_LE(b.alloc_time, b.max_time) << at;
            EXPECT_GE(b.alloc_time, clock > 0 ? 1 : 0) << at;
            if (clock <= 0) EXPECT_EQ(b.max_time, 0) << at;
          }
}

// A fixed move time is used whole, less the overhead, and no soft rule cuts
// it short.
TEST(TimeAllocation, FixedMoveTimeUsedWhole) {
  struct Case {
    int move_time, overhead, budget;
  } cases[] = {{1000, 10, 990}, {1000, 0, 1000}, {100, 10, 90}, {5, 10, 1}, {0, 10, 1}};
  for (const Case& c : cases) {
    TimeControl tc;
    MoveBudget b;
    tc.move_time = c.move_time;
    tc.move_overhead = c.overhead;
    b = allocate_time(tc, 0, true);  // a set-up doubles no fixed time
    EXPECT_EQ(b.alloc_time, c.budget) << c.move_time;
    EXPECT_EQ(b.max_time, c.budget) << c.move_time;
    EXPECT_FALSE(soft_time_exceeded(tc, b, c.budget - 1)) << c.move_time;
    EXPECT_TRUE(poll_time_exceeded(tc, b, {c.budget, c.budget}, 0, 0, 0, false)) << c.move_time;
    EXPECT_FALSE(poll_time_exceeded(tc, b, {c.budget - 1, c.budget - 1}, 0, 0, 0, false)) << c.move_time;
  }
}

// After ponderhit the time already thought about the move counts against the
// budget; only the hard limit waits for the engine's own clock.
TEST(TimeAllocation, PonderTimeCounts) {
  TimeControl tc;
  MoveBudget b;
  b.alloc_time = 1000;
  b.max_time = 10000;
  struct Case {
    const char* name;
    SearchTime t;
    bool poll_stop, soft_stop;
  } cases[] = {
      {"just after ponderhit, long pondered", {5, 3000}, true, true},
      {"just after ponderhit, barely pondered", {5, 300}, false, false},
      {"pondered three quarters of the budget", {5, 750}, false, true},
      {"hard limit on the engine's clock", {10000, 10000}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(poll_time_exceeded(tc, b, c.t, 0, 0, 0, false), c.poll_stop) << c.name;
    EXPECT_EQ(soft_time_exceeded(tc, b, c.t.thought), c.soft_stop) << c.name;
  }
  // Before the first iteration is done, only the engine's clock counts.
  EXPECT_FALSE(poll_time_exceeded(tc, b, {5, 9000}, 0, 0, 0, true));
}

TEST(TimeAllocation, LevelReadsMinutesAndSeconds) {
  TimeControl tc;
  MoveBudget b;
  tc_level(tc, 40, "5", 0);
  EXPECT_EQ(tc.moves_per_control, 40);
  EXPECT_EQ(tc.engine_time, 300000);
  EXPECT_EQ(tc.opponent_time, 300000);
  tc_level(tc, 0, "2:30", 12);
  EXPECT_EQ(tc.engine_time, 150000);
  EXPECT_EQ(tc.increment, 12000);
}

// GUIs send time and otim before every move, whatever the time control:
// st holds until level or another st, and sd limits the depth beside it.
TEST(TimeAllocation, FixedTimeAndDepthHoldUntilReplaced) {
  TimeControl tc;
  MoveBudget b;
  tc.move_overhead = 0;
  tc_st(tc, 5);
  tc_time(tc, 50);  // the clock does not matter under st
  tc_otim(tc, 50);
  tc_sd(tc, 99999999);
  b = allocate_time(tc, 10, false);
  EXPECT_EQ(b.alloc_time, 5000);
  EXPECT_EQ(b.max_time, 5000);
  EXPECT_EQ(tc.max_depth, 99999999);

  tc_level(tc, 30, "1", 0);  // a new clock drops both
  EXPECT_EQ(tc.move_time, TIME_NONE);
  EXPECT_EQ(tc.max_depth, NO_DEPTH_LIMIT);
  b = allocate_time(tc, 0, false);
  EXPECT_EQ(b.alloc_time, 60000 / 30 * 95 / 100);

  tc_sd(tc, 6);  // a depth limit alone: no time limit at all
  b = allocate_time(tc, 0, false);
  EXPECT_EQ(b.alloc_time, TIME_NONE);
  EXPECT_EQ(b.max_time, TIME_NONE);
  tc_time(tc, 6000);  // beside a clock both apply
  b = allocate_time(tc, 0, false);
  EXPECT_EQ(b.alloc_time, 60000 / 30 * 95 / 100);
  EXPECT_EQ(tc.max_depth, 6);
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
  MoveBudget b;
  tc.move_overhead = 0;
  tc_level(tc, 40, "99999999999", BIG);
  EXPECT_EQ(tc.engine_time, BIG);
  EXPECT_EQ(tc.increment, BIG);
  b = allocate_time(tc, 0, false);
  // (clock + 39 increments) / 40, less 5 %, is beyond the hard limit, which
  // the budget never passes.
  EXPECT_EQ(b.alloc_time, (BIG - 1000) / 2);
  EXPECT_EQ(b.max_time, (BIG - 1000) / 2);
  tc_level(tc, 0, "35791395:99999", 0);  // minutes alone just fit
  EXPECT_EQ(tc.engine_time, BIG);
  tc_level(tc, 1, "-99999999999", -BIG);
  EXPECT_EQ(tc.engine_time, -BIG - 1);
  b = allocate_time(tc, 0, false);
  EXPECT_EQ(b.alloc_time, 0);  // a clock far below zero leaves nothing
  EXPECT_EQ(b.max_time, 0);
  EXPECT_TRUE(poll_time_exceeded(tc, b, {0, 0}, 0, 100, 0, false));

  tc_time(tc, BIG);
  tc_otim(tc, -BIG);
  EXPECT_EQ(tc.engine_time, BIG);
  EXPECT_EQ(tc.opponent_time, -BIG - 1);

  // A huge st stays a fixed time and does not turn into "no fixed time".
  tc_st(tc, BIG);
  EXPECT_EQ(tc.move_time, BIG - 1);
  b = allocate_time(tc, 0, false);
  EXPECT_EQ(b.alloc_time, BIG - 1);
  EXPECT_FALSE(poll_time_exceeded(tc, b, {1000000, 1000000}, 0, 0, 0, false));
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
      {"fell by 60: four times", 3999, -60, 0, 0, false},
      {"fell by 60, past four times", 4000, -60, 0, 0, true},
      {"fell by 300: still four times", 4000, -300, 0, 0, true},
      {"black engine sees the fall", 3999, 60, 0, 1, false},
      {"winning score keeps the factor at one", 1000, 2100, 2500, 0, true},
      {"losing score keeps the factor at one", 1000, -2000, 0, 0, true},
  };
  for (const PollCase& c : cases) {
    TimeControl tc;
    MoveBudget b;
    b.alloc_time = 1000;
    b.max_time = 10000;
    EXPECT_EQ(poll_time_exceeded(tc, b, {c.elapsed, c.elapsed}, c.root, c.prev, c.engine_side, false), c.stop)
        << c.name;
  }
}

TEST(TimeAllocation, PollExceptions) {
  TimeControl tc;
  MoveBudget b;
  b.alloc_time = 1000;
  b.max_time = 10000;
  tc.infinite = true;
  EXPECT_FALSE(poll_time_exceeded(tc, b, {50000, 50000}, 0, 0, 0, false));
  tc.infinite = false;
  // Before the first iteration is done only the hard limit applies.
  EXPECT_FALSE(poll_time_exceeded(tc, b, {9999, 9999}, 0, 0, 0, true));
  EXPECT_TRUE(poll_time_exceeded(tc, b, {10000, 10000}, 0, 0, 0, true));
  // A score in doubt buys four times the budget, never more, and never
  // past the hard limit.
  EXPECT_FALSE(poll_time_exceeded(tc, b, {3999, 3999}, 0, 0, 0, false, true));
  EXPECT_TRUE(poll_time_exceeded(tc, b, {4000, 4000}, 0, 0, 0, false, true));
  b.max_time = 2500;
  EXPECT_TRUE(poll_time_exceeded(tc, b, {2500, 2500}, 0, 0, 0, false, true));
  b.max_time = 10000;

  // No clock (sd): the budget is the largest int and no factor may overflow.
  b.alloc_time = b.max_time = TIME_NONE;
  EXPECT_FALSE(poll_time_exceeded(tc, b, {2000000000, 2000000000}, -100, 0, 0, false));
  EXPECT_FALSE(poll_time_exceeded(tc, b, {2000000000, 2000000000}, 0, 0, 0, false));
  // A negative hard limit (clock under a second) stops at the first poll.
  b.max_time = -500;
  EXPECT_TRUE(poll_time_exceeded(tc, b, {0, 0}, 0, 0, 0, false));
}

TEST(TimeAllocation, SoftStopAfterThreeQuarters) {
  TimeControl tc;
  MoveBudget b;
  b.alloc_time = 1000;
  EXPECT_FALSE(soft_time_exceeded(tc, b, 749));
  EXPECT_TRUE(soft_time_exceeded(tc, b, 750));
  tc.infinite = true;
  EXPECT_FALSE(soft_time_exceeded(tc, b, 5000));
  tc.infinite = false;
  b.alloc_time = TIME_NONE;
  EXPECT_FALSE(soft_time_exceeded(tc, b, 1000000000));
}

// The easy move's budget is a quarter of the base, and a short base keeps a
// millisecond rather than none.
TEST(TimeAllocation, EasyMoveBudgetKeepsShortMovesSearched) {
  const struct {
    int base, easy;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {7, 1}, {8, 2}, {1001, 250}, {TIME_NONE, TIME_NONE / 4}};
  for (const auto& c : cases) EXPECT_EQ(easy_move_budget(c.base), c.easy) << c.base;
}

}  // namespace
