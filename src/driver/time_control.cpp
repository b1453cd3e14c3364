#include "driver/time_control.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TimeControl time_control;
bool double_time = false;
bool score_in_doubt = false;

void tc_level(TimeControl& tc, int mps, const char* base, int inc) {
  int minutes = 0, seconds = 0;
  if (base && std::strchr(base, ':'))
    std::sscanf(base, "%d:%d", &minutes, &seconds);
  else if (base)
    minutes = std::atoi(base);
  tc.moves_per_control = mps;
  tc.engine_time = tc.opponent_time = minutes * 60000 + seconds * 1000;
  tc.increment = inc * 1000;
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
}

void tc_st(TimeControl& tc, int seconds) {
  tc.move_time = seconds * 1000;
  tc.max_depth = NO_DEPTH_LIMIT;
}

void tc_sd(TimeControl& tc, int plies) {
  tc.max_depth = plies;
  tc.move_time = TIME_NONE;
}

void tc_time(TimeControl& tc, int centiseconds) {
  tc.engine_time = centiseconds * 10;
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
}

void tc_otim(TimeControl& tc, int centiseconds) {
  tc.opponent_time = centiseconds * 10;
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
}

void allocate_time(TimeControl& tc, int plies) {
  if (tc.move_time != TIME_NONE) {
    tc.alloc_time = tc.max_time = tc.move_time;
    return;
  }
  if (tc.max_depth != NO_DEPTH_LIMIT) {
    tc.alloc_time = tc.max_time = TIME_NONE;
    return;
  }
  int to_go = tc.moves_per_control == 0
                  ? 35
                  : tc.moves_per_control - ((plies / 2) % tc.moves_per_control);
  int budget = (tc.engine_time + (to_go - 1) * tc.increment) / to_go;
  if (double_time) budget *= 2;
  tc.alloc_time = budget * 95 / 100;
  tc.max_time = to_go == 1 ? tc.engine_time - 1000 : (tc.engine_time - 1000) / 2;
}

bool poll_time_exceeded(const TimeControl& tc, int elapsed, int root, int prev, int engine_side) {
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
  return elapsed >= int(limit);
}

bool soft_time_exceeded(const TimeControl& tc, int elapsed) {
  if (tc.infinite) return false;
  return double(elapsed) >= double(tc.alloc_time) * SOFT_STOP_PERCENT / 100;
}

int now_ms() {
  // Milliseconds since the first call: a monotonic clock that cannot wrap
  // within any realistic run.
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return int(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
