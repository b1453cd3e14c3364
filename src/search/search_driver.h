// The search driver: the one entry point of the search.
#pragma once
#include "board/searcher.h"

// Searches the position of s (the search Searcher) and returns the move to
// play, or 0 when the side to move has no legal move.
Move find_best_move(Searcher& s);
