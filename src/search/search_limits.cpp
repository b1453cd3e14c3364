#include "search/search_limits.h"

#include <algorithm>
#include <chrono>

#include "search/search_params.h"

MoveBudget allocate_time(const TimeControl& tc, int plies, bool double_time) {
  MoveBudget b;
  const int64_t overhead = tc.move_overhead;
  if (tc.move_time != TIME_NONE) {
    // What the interface loses comes out of the time, so that the move
    // arrives within it.
    b.alloc_time = b.max_time = saturate(std::max<int64_t>(1, tc.move_time - overhead));
  } else if (tc.max_depth != NO_DEPTH_LIMIT && !tc.depth_with_clock) {
    b.alloc_time = b.max_time = TIME_NONE;
  } else {
    // In 64 bits: long clocks with large increments would overflow an int.
    const int mps = tc.moves_per_control;
    const int64_t to_go = tc.moves_to_go > 0 ? tc.moves_to_go
                         : mps == 0        ? 35
                                           : saturate(int64_t(mps) - (plies / 2) % mps);
    // Each of the moves to go loses the overhead once, so that over the game
    // a reserve of about to_go overheads stays on the clock. An increment
    // short of the overhead does not pay for the moves beyond those, which a
    // long game without one still has to make: the shortfall is kept back
    // too.
    const int64_t left = std::max<int64_t>(0, int64_t(tc.engine_time) - overhead);
    const int64_t per_move = overhead + std::max<int64_t>(0, overhead - tc.increment);
    int64_t budget = std::max<int64_t>(
        0, (int64_t(tc.engine_time) + (to_go - 1) * int64_t(tc.increment) - to_go * per_move) / to_go);
    if (double_time) budget *= 2;
    const int64_t spare = left - std::min<int64_t>(RESERVE_MAX, left / RESERVE_DIVISOR);
    int64_t hard = to_go == 1 ? spare : spare / 2;
    int64_t soft = budget * 95 / 100;
    // Any time at all is worth a first iteration, which takes well under a
    // millisecond; without time the first poll ends the search.
    if (tc.engine_time > 0) hard = std::max<int64_t>(hard, 1);
    soft = std::clamp<int64_t>(soft, std::min<int64_t>(1, hard), hard);
    b.alloc_time = saturate(soft);
    b.max_time = saturate(hard);
  }
  b.poll_interval = b.max_time < FINE_POLL_BELOW ? FINE_POLL_INTERVAL : POLL_INTERVAL;
  return b;
}

int easy_move_budget(int base_alloc) {
  const int quarter = base_alloc / EASY_MOVE_DIVISOR;
  return base_alloc > 0 && quarter < 1 ? 1 : quarter;
}

bool poll_time_exceeded(const TimeControl& tc, const MoveBudget& budget, SearchTime elapsed, int root, int prev,
                        int engine_side, bool hard_limit_only, bool in_doubt) {
  if (tc.infinite) return false;
  if (elapsed.on_clock >= budget.max_time) return true;
  if (hard_limit_only) return false;
  int s = engine_side != 0 ? -root : root;
  int q = engine_side != 0 ? -prev : prev;
  int d = q - s;
  float f;
  if (in_doubt) f = OVERRUN_MULTIPLE;
  else if (s >= ROOT_WINNING_SCORE || s <= -ROOT_WINNING_SCORE) f = 1;
  else if (d <= -50) f = 2;
  else if (d < ROOT_DOUBT_DROP) f = 1;
  else if (d < 50) f = 1.5f;
  else f = OVERRUN_MULTIPLE;
  // In single precision, as the budget is scaled; a limit beyond the int range
  // (no clock: the budget is TIME_NONE) never fires.
  float limit = f * float(budget.alloc_time);
  if (limit >= 2147483647.0f) return false;
  if (limit < -2147483648.0f) return true;  // a budget far below zero
  return elapsed.thought >= int(limit);
}

bool soft_time_exceeded(const TimeControl& tc, const MoveBudget& budget, int thought) {
  if (tc.infinite || tc.move_time != TIME_NONE) return false;
  return double(thought) >= double(budget.alloc_time) * SOFT_STOP_PERCENT / 100;
}

int now_ms() {
  // Milliseconds since the first call: a monotonic clock that cannot wrap
  // within any realistic run.
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return int(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
