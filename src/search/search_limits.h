// What may end a search: the limits the driver fills in from the interface's
// clock settings (driver/time_control.h turns those into this record), the
// budget of the current move, the engine's clock and the rules that stop a
// running search.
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
  int alloc_time = 0;  // soft budget of the current move, ms
  int max_time = 0;    // hard limit of the current move, ms
  uint64_t poll_interval = POLL_INTERVAL;  // nodes between two polls in the current move
  bool infinite = false;
};

// Clock arithmetic runs in 64 bits and is brought back into the int range:
// absurd clocks from the interface saturate rather than wrap.
inline int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// Pondering under UCI: the search runs on the opponent's time and no clock
// rule applies until ponderhit starts the engine's clock at clock_start
// (now_ms() then; the search's start, thinking_start, otherwise). The poll of
// a search thread writes both while the search runs: clock_start first, then
// the flag with release, read with acquire.
extern std::atomic<bool> awaiting_ponderhit;
extern std::atomic<int> clock_start;
extern std::atomic<int> thinking_start;
// Milliseconds on the engine's clock in this search; negative (far below any
// budget) while a ponder search waits for ponderhit.
int clock_elapsed();

// The time a search has taken, two ways: on the engine's clock (from
// ponderhit for a ponder search), which the hard limit guards, and in all
// (pondering included), which is the thought spent on the move and is what
// the budget measures. Both far below any budget while a ponder search waits.
struct SearchTime {
  int on_clock;
  int thought;
};
SearchTime search_time();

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
void allocate_time(TimeControl& tc, int plies, bool double_time);

// Stop rule of the input poll (nothing waiting): true when the search must end.
// The hard limit counts on the engine's clock, the budget rules on the time
// thought. root and prev are White's view; engine_side turns them to the
// engine's view. With hard_limit_only (no iteration has been completed yet)
// only the hard limit applies. A score that has fallen since the last search
// buys time, and one in doubt (in_doubt: it failed low, or fell beyond
// ROOT_DOUBT_DROP) buys the most, OVERRUN_MULTIPLE times the budget: no
// move thinks longer than that, nor past the hard limit.
inline constexpr int OVERRUN_MULTIPLE = 4;
bool poll_time_exceeded(const TimeControl& tc, SearchTime elapsed, int root, int prev, int engine_side,
                        bool hard_limit_only, bool in_doubt = false);

// After a completed iteration: true when a new one would not fit, that is once
// SOFT_STOP_PERCENT of the budget has been thought (never while infinite, nor
// under a fixed move time, which is used whole).
inline constexpr int SOFT_STOP_PERCENT = 75;
bool soft_time_exceeded(const TimeControl& tc, int thought);

// The node budget, tested where the search polls: true once nodes reach it.
inline bool node_budget_spent(const TimeControl& tc, uint64_t nodes) {
  return tc.max_nodes != 0 && nodes >= tc.max_nodes;
}

// Wall clock in milliseconds.
int now_ms();
