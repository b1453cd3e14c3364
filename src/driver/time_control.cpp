#include "driver/time_control.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>

TimeControl time_control;
std::atomic<bool> awaiting_ponderhit{false};
std::atomic<int> clock_start{0};

namespace {

// Clock arithmetic runs in 64 bits and is brought back into the int range:
// absurd clocks from the interface saturate rather than wrap.
int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// A number as "%d" reads it, saturated; end is left behind the digits, or at
// text when there are none.
int64_t read_number(const char* text, const char*& end) {
  char* stop = nullptr;
  long long v = std::strtoll(text, &stop, 10);  // saturates on its own
  end = stop;
  return v;
}

}  // namespace

void tc_level(TimeControl& tc, int mps, const char* base, int inc) {
  int64_t minutes = 0, seconds = 0;
  if (base) {
    const char* end = base;
    minutes = read_number(base, end);
    // M:S: the seconds count only with the colon right behind the minutes.
    if (end != base && *end == ':') seconds = read_number(end + 1, end);
  }
  tc.moves_per_control = std::clamp(mps, 0, MPS_MAX);
  tc.engine_time = tc.opponent_time =
      saturate(saturate(minutes) * int64_t(60000) + saturate(seconds) * int64_t(1000));
  tc.increment = saturate(int64_t(inc) * 1000);
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
}

void tc_st(TimeControl& tc, int seconds) {
  // The largest int means "no fixed time": a huge st stays a fixed time.
  tc.move_time = std::min(saturate(int64_t(seconds) * 1000), TIME_NONE - 1);
  tc.max_depth = NO_DEPTH_LIMIT;
}

void tc_sd(TimeControl& tc, int plies) {
  tc.max_depth = plies;
  tc.move_time = TIME_NONE;
}

void tc_time(TimeControl& tc, int centiseconds) {
  tc.engine_time = saturate(int64_t(centiseconds) * 10);
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
}

void tc_otim(TimeControl& tc, int centiseconds) {
  tc.opponent_time = saturate(int64_t(centiseconds) * 10);
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
}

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
  if (s >= 2000 || s <= -2000) f = 1;
  else if (d <= -50) f = 2;
  else if (d < 25) f = 1;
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
