#include "driver/uci_limits.h"

#include <algorithm>

namespace {

// Stops one below TIME_NONE, which means "no fixed time". There is no lower bound: the go parser
// has already turned negative times into 0.
int clamp_ms(int64_t ms) { return int(std::min<int64_t>(ms, TIME_NONE - 1)); }

}  // namespace

void apply_uci_go(const UciGo& go, int side, TimeControl& tc) {
  const TimeControl fresh;
  tc.move_time = TIME_NONE;
  tc.max_depth = NO_DEPTH_LIMIT;
  tc.moves_to_go = 0;
  tc.max_nodes = 0;
  tc.depth_with_clock = false;

  const int64_t own_time = side == 0 ? go.wtime : go.btime;
  const int64_t other_time = side == 0 ? go.btime : go.wtime;
  const int64_t own_inc = side == 0 ? go.winc : go.binc;
  const bool clock = own_time != UCI_NOT_GIVEN;

  if (go.movetime != UCI_NOT_GIVEN) tc.move_time = clamp_ms(go.movetime);
  if (clock) {
    tc.engine_time = clamp_ms(own_time);
    tc.opponent_time = other_time != UCI_NOT_GIVEN ? clamp_ms(other_time) : tc.engine_time;
    tc.increment = own_inc != UCI_NOT_GIVEN ? clamp_ms(own_inc) : 0;
    tc.moves_per_control = 0;
    if (go.movestogo != UCI_NOT_GIVEN) tc.moves_to_go = clamp_ms(go.movestogo);
  }
  // A depth limit alone means no clock, as sd does; beside a clock both
  // apply, whichever ends the search first.
  if (go.depth != UCI_NOT_GIVEN) {
    tc.max_depth = int(std::min<int64_t>(go.depth, NO_DEPTH_LIMIT - 1));
    tc.depth_with_clock = clock;
  }
  if (go.nodes != UCI_NOT_GIVEN) {
    tc.max_nodes = uint64_t(go.nodes);
    // The longest fixed time there is: in effect no time limit.
    if (!clock && tc.move_time == TIME_NONE && tc.max_depth == NO_DEPTH_LIMIT)
      tc.move_time = TIME_NONE - 1;
  }

  if (!uci_go_has_limit(go) && !go.infinite) {
    tc.moves_per_control = fresh.moves_per_control;
    tc.engine_time = fresh.engine_time;
    tc.opponent_time = fresh.opponent_time;
    tc.increment = fresh.increment;
  }
}
