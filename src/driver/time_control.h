// Clock settings from the interface, as the xboard and UCI commands give
// them, written into the search's limits.
#pragma once
#include "search/search_limits.h"

// The engine's clock settings, as the xboard commands (the start-up file's
// among them) leave them; every search request starts from a copy.
extern TimeControl time_control;

// Moves per control are kept in [0, MPS_MAX]: a negative count means nothing.
inline constexpr int MPS_MAX = 100000;

void tc_level(TimeControl& tc, int mps, const char* base, int inc);
void tc_st(TimeControl& tc, int seconds);
void tc_sd(TimeControl& tc, int plies);
void tc_time(TimeControl& tc, int centiseconds);
void tc_otim(TimeControl& tc, int centiseconds);
