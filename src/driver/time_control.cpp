#include "driver/time_control.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

TimeControl time_control;

namespace {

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
  tc.depth_with_clock = false;
}

// Each setting holds until the command of its own kind replaces it: a GUI
// sends time and otim before every move, also under a fixed move time or a
// depth limit, and neither may cancel them. level starts a new clock and
// drops both; sd limits the depth beside st or the clock.
void tc_st(TimeControl& tc, int seconds) {
  // The largest int means "no fixed time": a huge st stays a fixed time.
  tc.move_time = std::min(saturate(int64_t(seconds) * 1000), TIME_NONE - 1);
}

void tc_sd(TimeControl& tc, int plies) { tc.max_depth = plies; }

// A clock from the interface: a depth limit then leaves it in force.
void tc_time(TimeControl& tc, int centiseconds) {
  tc.engine_time = saturate(int64_t(centiseconds) * 10);
  tc.depth_with_clock = true;
}

void tc_otim(TimeControl& tc, int centiseconds) { tc.opponent_time = saturate(int64_t(centiseconds) * 10); }
