#include "search/search_limits.h"

#include <chrono>

#include "search/search_params.h"

std::atomic<bool> awaiting_ponderhit{false};
std::atomic<int> clock_start{0};

void allocate_time(TimeControl& tc, int plies, bool double_time) {
  if (tc.move_time != TIME_NONE) {
    tc.alloc_time = tc.max_time = tc.move_time;
    return;
  }
  if (tc.max_depth != NO_DEPTH_LIMIT && !tc.depth_with_clock) {
    tc.alloc_time = tc.max_time = TIME_NONE;
    return;
  }
  // In 64 bits: long clocks with large increments would overflow an int.
  const int mps = tc.moves_per_control;
  const int64_t to_go = tc.moves_to_go > 0 ? tc.moves_to_go
                       : mps == 0        ? 35
                                         : saturate(int64_t(mps) - (plies / 2) % mps);
  int64_t budget = (tc.engine_time + (to_go - 1) * tc.increment) / to_go;
  if (double_time) budget *= 2;
  tc.alloc_time = saturate(budget * 95 / 100);
  const int64_t spare = int64_t(tc.engine_time) - 1000;
  tc.max_time = saturate(to_go == 1 ? spare : spare / 2);
}

bool poll_time_exceeded(const TimeControl& tc, int elapsed, int root, int prev, int engine_side,
                        bool score_in_doubt) {
  if (tc.infinite) return false;
  if (elapsed >= tc.max_time) return true;
  if (score_in_doubt) return false;
  int s = engine_side != 0 ? -root : root;
  int q = engine_side != 0 ? -prev : prev;
  int d = q - s;
  float f;
  if (s >= ROOT_WINNING_SCORE || s <= -ROOT_WINNING_SCORE) f = 1;
  else if (d <= -50) f = 2;
  else if (d < ROOT_DOUBT_DROP) f = 1;
  else if (d < 50) f = 1.5f;
  else if (d < 100) f = 6;
  else f = 12;
  // In single precision, as the budget is scaled; a limit beyond the int range
  // (no clock: the budget is TIME_NONE) never fires.
  float limit = f * float(tc.alloc_time);
  if (limit >= 2147483647.0f) return false;
  if (limit < -2147483648.0f) return true;  // a budget far below zero
  return elapsed >= int(limit);
}

bool soft_time_exceeded(const TimeControl& tc, int elapsed) {
  if (tc.infinite) return false;
  return double(elapsed) >= double(tc.alloc_time) * SOFT_STOP_PERCENT / 100;
}

int clock_elapsed() {
  if (awaiting_ponderhit.load(std::memory_order_acquire)) return INT_MIN / 2;
  return now_ms() - clock_start.load(std::memory_order_relaxed);
}

int now_ms() {
  // Milliseconds since the first call: a monotonic clock that cannot wrap
  // within any realistic run.
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return int(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
