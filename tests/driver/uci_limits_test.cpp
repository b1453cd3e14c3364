// go limits on the engine's clock: the budget the allocation then computes.
#include "driver/uci_limits.h"

#include <gtest/gtest.h>

#include "search/search_listener.h"
#include "search/search_run.h"

namespace {

TEST(UciLimits, GoLinesBecomeBudgets) {
  struct Case {
    const char* line;
    int side, plies;
    int alloc, max, depth;
    uint64_t nodes;
  } cases[] = {
      // (60000 + 34 * 1000) / 35 = 2685, 95% of it; half the clock less a second.
      {"go wtime 60000 btime 30000 winc 1000 binc 0", 0, 0, 2550, 29500, NO_DEPTH_LIMIT, 0},
      {"go wtime 60000 btime 30000 winc 1000 binc 0", 1, 1, 814, 14500, NO_DEPTH_LIMIT, 0},
      // movestogo counts from the GUI, not from the game record.
      {"go wtime 60000 btime 60000 movestogo 10", 0, 57, 5700, 29500, NO_DEPTH_LIMIT, 0},
      {"go wtime 60000 btime 60000 movestogo 1", 1, 57, 57000, 59000, NO_DEPTH_LIMIT, 0},
      {"go wtime -300 btime 1000", 0, 0, 0, 0, NO_DEPTH_LIMIT, 0},
      {"go movetime 5000 wtime 100", 0, 0, 5000, 5000, NO_DEPTH_LIMIT, 0},
      {"go depth 6", 0, 0, TIME_NONE, TIME_NONE, 6, 0},
      {"go depth 500", 0, 0, TIME_NONE, TIME_NONE, NO_DEPTH_LIMIT - 1, 0},
      {"go depth 6 movetime 300", 0, 0, 300, 300, 6, 0},
      {"go depth 6 wtime 60000 btime 60000", 0, 0, 1628, 29500, 6, 0},
      {"go nodes 1000", 0, 0, TIME_NONE - 1, TIME_NONE - 1, NO_DEPTH_LIMIT, 1000},
      {"go nodes 1000 movetime 200", 0, 0, 200, 200, NO_DEPTH_LIMIT, 1000},
      // Nothing usable: the engine's default of 30 moves in a minute.
      {"go", 0, 0, 1900, 29500, NO_DEPTH_LIMIT, 0},
      {"go depth x wtime", 1, 0, 1900, 29500, NO_DEPTH_LIMIT, 0},
  };
  for (const Case& c : cases) {
    TimeControl tc;
    tc.move_overhead = 0;  // the budgets without it; search/time_control_test has the rule
    // Limits of an earlier go never carry over.
    apply_uci_go(parse_uci_go(uci_words("go depth 3 nodes 7 movetime 9 movestogo 2 wtime 5 btime 5")),
                 c.side, tc);
    apply_uci_go(parse_uci_go(uci_words(c.line)), c.side, tc);
    const MoveBudget b = allocate_time(tc, c.plies, false);
    EXPECT_EQ(b.alloc_time, c.alloc) << c.line;
    EXPECT_EQ(b.max_time, c.max) << c.line;
    EXPECT_EQ(tc.max_depth, c.depth) << c.line;
    EXPECT_EQ(tc.max_nodes, c.nodes) << c.line;
  }
}

TEST(UciLimits, NodeBudgetAndPonderClock) {
  TimeControl tc;
  tc.max_nodes = 100;
  EXPECT_FALSE(node_budget_spent(tc, 99));
  EXPECT_TRUE(node_budget_spent(tc, 100));
  tc.max_nodes = 0;
  EXPECT_FALSE(node_budget_spent(tc, ~0ull));

  // While a ponder search waits, its clock stays far below any budget; a
  // ponderhit starts it.
  SearchRequest ponder;
  ponder.ponder = true;
  SearchMemory memory;
  SearchRun run(ponder, SearchSettings(), memory, *quiet_listener);
  tc_level(tc, 0, "0:00", 0);
  const MoveBudget b = allocate_time(tc, 0, false);  // max_time 0: the clock is gone
  EXPECT_FALSE(poll_time_exceeded(tc, b, run.search_time(), 0, 0, 0, false));
  EXPECT_FALSE(soft_time_exceeded(tc, b, run.search_time().thought));
  run.ponder_hit();
  EXPECT_TRUE(poll_time_exceeded(tc, b, run.search_time(), 0, 0, 0, false));
}

}  // namespace
