// The search driver: the one entry point of the search.
#pragma once
#include "board/searcher.h"

// Searches the position of s (the search Searcher) and returns the move to
// play, or 0 when the side to move has no legal move.
Move find_best_move(Searcher& s);

#include <atomic>

// Sets a child's window, node type and the state it is entered in (the
// states are in search/search_params.h; STATE_NULL is 8).
void set_child(PlyRecord& c, int alpha, int beta, int node_type, int state = 8);

// The three statistics lines after a search, e the search time in ms.
void print_statistics(int e);

// Driver values read by the input poll and the stop rules.
extern std::atomic<int> iteration_depth;  // current iteration in plies
extern int search_start_time;             // now_ms() at the start of the search

// The input poll of the command loop (driver): answers "." with a status line,
// otherwise keeps the input and sets abort_search; applies the clock rules.
void check_input(Searcher& s);
