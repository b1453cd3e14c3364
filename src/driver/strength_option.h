// The strength level the interface chose: UCI's UCI_LimitStrength and
// UCI_Elo, xboard's options of the same names and the limit_strength and
// elo commands (talvern.ini, the console). Every game search request
// carries it; each new game draws a new seed for the level's noise.
#pragma once
#include "search/search_request.h"

extern StrengthLevel strength_level;

// The label, clamped into LEVEL_ELO_MIN..LEVEL_ELO_MAX; the clamped value.
int set_level_elo(int elo);
void set_limit_strength(bool on);
// A new game: a new seed, so that no two games repeat their mistakes.
void new_level_game();
// The request plays at the chosen level.
void apply_strength_level(SearchRequest& request);
