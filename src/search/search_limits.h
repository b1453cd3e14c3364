// What may end a search: the limits the driver fills in from the interface's
// clock settings (driver/time_control.h turns those into this record), the
// budget of the current move, the engine's clock and the rules that stop a
// running search.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>

inline constexpr int TIME_NONE = 2147483647;
inline constexpr int NO_DEPTH_LIMIT = 70;

struct TimeControl {
  int moves_per_control = 30;  // 0: the whole game
  int increment = 0;           // ms
  int engine_time = 60000;     // ms
  int opponent_time = 60000;   // ms
  int move_time = TIME_NONE;   // fixed time per move, ms
  int max_depth = NO_DEPTH_LIMIT;
  int moves_to_go = 0;     // moves left to the control when the GUI says so (UCI); 0: from moves_per_control
  uint64_t max_nodes = 0;  // node budget of a search (UCI); 0: none
  bool depth_with_clock = false;  // UCI: a depth limit that leaves the clock in force
  int alloc_time = 0;  // soft budget of the current move, ms
  int max_time = 0;    // hard limit of the current move, ms
  bool infinite = false;
};

// Clock arithmetic runs in 64 bits and is brought back into the int range:
// absurd clocks from the interface saturate rather than wrap.
inline int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// Pondering under UCI: the search runs on the opponent's time and no clock
// rule applies until ponderhit starts the engine's clock at clock_start
// (now_ms() then; the search's start otherwise). The poll of a search thread
// writes both while the search runs: clock_start first, then the flag with
// release, read with acquire.
extern std::atomic<bool> awaiting_ponderhit;
extern std::atomic<int> clock_start;
// Milliseconds on the engine's clock in this search; negative (far below any
// budget) while a ponder search waits for ponderhit.
int clock_elapsed();

// Budget for the search of a position with `plies` moves in its game record;
// double_time (a position was just set up) doubles it.
void allocate_time(TimeControl& tc, int plies, bool double_time);

// Stop rule of the input poll (nothing waiting): true when the search must end.
// root and prev are White's view; engine_side turns them to the engine's view.
// While score_in_doubt only the hard limit applies.
bool poll_time_exceeded(const TimeControl& tc, int elapsed, int root, int prev, int engine_side,
                        bool score_in_doubt);

// After a completed iteration: true when a new one would not fit, that is once
// SOFT_STOP_PERCENT of the budget has gone (never while infinite).
inline constexpr int SOFT_STOP_PERCENT = 75;
bool soft_time_exceeded(const TimeControl& tc, int elapsed);

// The node budget, tested where the search polls: true once nodes reach it.
inline bool node_budget_spent(const TimeControl& tc, uint64_t nodes) {
  return tc.max_nodes != 0 && nodes >= tc.max_nodes;
}

// Wall clock in milliseconds.
int now_ms();
