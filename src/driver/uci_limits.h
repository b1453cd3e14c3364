// The limits of a UCI go line put onto the engine's own time control, so that
// both protocols share one time allocation.
#pragma once
#include "driver/time_control.h"
#include "driver/uci_parse.h"

// Sets tc for a search by side (0 White, 1 Black); every limit of an earlier
// go is dropped first.
//   movetime               move_time, as st does (in ms here)
//   wtime/btime winc/binc  the engine's and the opponent's clock and the
//   movestogo              engine's increment, as time/otim/level do; the
//                          whole game when movestogo is absent
//   depth                  max_depth, as sd does (1 to 69); beside a clock
//                          both apply
//   nodes                  max_nodes; alone it sets no time limit
// infinite and ponder set nothing here (the caller runs those searches). A
// go without a limit of its own (uci_go_has_limit) searches on the engine's
// default clock.
void apply_uci_go(const UciGo& go, int side, TimeControl& tc);
