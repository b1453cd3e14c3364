// What may end a search: the limits a protocol fills in from the interface's
// clock settings (driver/time_control.h turns those into this record), the
// budget of the move worked out from them, and the rules that stop a running
// search.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>

#include "search/search_params.h"

inline constexpr int TIME_NONE = 2147483647;
inline constexpr int NO_DEPTH_LIMIT = 70;

// What the interface loses between the engine's move and its clock (pipes,
// a UCI adapter, a busy machine), unless the GUI or the user says otherwise
// (UCI Move Overhead, xboard move_overhead).
inline constexpr int DEFAULT_MOVE_OVERHEAD = 10;  // ms
inline constexpr int MOVE_OVERHEAD_MAX = 5000;    // ms
// The reserve the hard limit leaves on the clock: an eighth of it, at most a
// second. Slow games keep the full second; fast ones keep a share of what
// they have, so that every move is searched.
inline constexpr int RESERVE_MAX = 1000;       // ms
inline constexpr int RESERVE_DIVISOR = 8;
// Moves whose hard limit is under a second poll ten times as often: a poll
// every POLL_INTERVAL nodes would come several milliseconds late.
inline constexpr int FINE_POLL_BELOW = 1000;        // ms
inline constexpr uint64_t FINE_POLL_INTERVAL = 2500;  // nodes

// What the interface asked for: clocks, increment, moves to go, fixed move
// time, depth, nodes, infinite. Built by a protocol before the search and
// only read once the search has it.
struct TimeControl {
  int moves_per_control = 30;  // 0: the whole game
  int increment = 0;           // ms
  int engine_time = 60000;     // ms
  int opponent_time = 60000;   // ms
  int move_time = TIME_NONE;   // fixed time per move, ms
  int max_depth = NO_DEPTH_LIMIT;
  int moves_to_go = 0;     // moves left to the control when the GUI says so (UCI); 0: from moves_per_control
  uint64_t max_nodes = 0;  // node budget of a search (UCI); 0: none
  bool depth_with_clock = false;  // a depth limit that leaves the clock in force (a clock was given)
  int move_overhead = DEFAULT_MOVE_OVERHEAD;  // ms, 0 to MOVE_OVERHEAD_MAX
  bool infinite = false;
};

// The budget of one move, worked out from the limits when its search starts.
struct MoveBudget {
  int alloc_time = TIME_NONE;  // soft budget, ms
  int max_time = TIME_NONE;    // hard limit, ms
  uint64_t poll_interval = POLL_INTERVAL;  // nodes between two polls
};

// Clock arithmetic runs in 64 bits and is brought back into the int range:
// absurd clocks from the interface saturate rather than wrap.
inline int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// The time a search has taken, two ways: on the engine's clock (from
// ponderhit for a ponder search), which the hard limit guards, and in all
// (pondering included), which is the thought spent on the move and is what
// the budget measures. Both far below any budget while a ponder search waits.
struct SearchTime {
  int on_clock;
  int thought;
};

// Budget for the search of a position with `plies` moves in its game record;
// double_time (a position was just set up) doubles it. With T the engine's
// clock, I the increment, O the move overhead and L the moves to go (35 for
// the whole game):
//   alloc_time = 95 % of (T + (L - 1) * I - L * P) / L, doubled after a
//                set-up: each move to go loses P, the overhead O, and once
//                more what of O the increment does not cover, O - I
//                (P = O + max(0, O - I))
//   left = T - O, what this move may use at most (0 when nothing is left)
//   reserve = min(RESERVE_MAX, left / RESERVE_DIVISOR)
//   max_time = left - reserve when L is 1, else (left - reserve) / 2
// alloc_time never exceeds max_time, and while any time is left both are at
// least 1 ms: a first iteration always fits. A fixed move time N is used
// whole: alloc_time = max_time = N - O (at least 1).
MoveBudget allocate_time(const TimeControl& tc, int plies, bool double_time);

// The easy move's budget: a quarter of the move's base budget, never below
// 1 ms while the base has any time at all.
int easy_move_budget(int base_alloc);

// Stop rule of the input poll (nothing waiting): true when the search must end.
// The hard limit counts on the engine's clock, the budget rules on the time
// thought. root and prev are White's view; engine_side turns them to the
// engine's view. With hard_limit_only (no iteration has been completed yet)
// only the hard limit applies. A score that has fallen since the last search
// buys time, and one in doubt (in_doubt: it failed low, or fell beyond
// ROOT_DOUBT_DROP) buys the most, OVERRUN_MULTIPLE times the budget: no
// move thinks longer than that, nor past the hard limit.
inline constexpr int OVERRUN_MULTIPLE = 4;
bool poll_time_exceeded(const TimeControl& tc, const MoveBudget& budget, SearchTime elapsed, int root, int prev,
                        int engine_side, bool hard_limit_only, bool in_doubt = false);

// After a completed iteration: true when a new one would not fit, that is once
// SOFT_STOP_PERCENT of the budget has been thought (never while infinite, nor
// under a fixed move time, which is used whole).
inline constexpr int SOFT_STOP_PERCENT = 75;
bool soft_time_exceeded(const TimeControl& tc, const MoveBudget& budget, int thought);

// The node budget, tested where the search polls: true once nodes reach it.
inline bool node_budget_spent(const TimeControl& tc, uint64_t nodes) {
  return tc.max_nodes != 0 && nodes >= tc.max_nodes;
}

// Wall clock in milliseconds.
int now_ms();
