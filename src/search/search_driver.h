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

#include "search/search_listener.h"

// The counters of the search so far, e its time in ms, and their report to
// the listener (done once at the end of every search that iterated).
SearchStatistics collect_statistics(int e);
void report_statistics(int e);

// Where the search of s stands, for a status request.
SearchStatus search_status(const Searcher& s);

// Driver values read by the input poll and the stop rules.
extern std::atomic<int> iteration_depth;  // current iteration in plies
extern int search_start_time;             // now_ms() at the start of the search

// Root moves a search may choose from (UCI searchmoves), as the move
// generator writes them; with none set, or none of them legal, every legal
// move. Set by a protocol between searches.
extern Move root_filter[MAX_MOVES];
extern int root_filter_count;
