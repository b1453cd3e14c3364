// The search driver: from a search's run record to its move. Every search,
// whoever asks for it (the protocols through search_game, tests, benches),
// starts at find_best_move.
#pragma once
#include "search/search_listener.h"
#include "search/search_run.h"
#include "search/searcher.h"

// Searches the position of s as run.request asks and returns the move to
// play, or 0 when the side to move has no legal move. s and every record a
// helper thread works on point to run while it searches.
Move find_best_move(Searcher& s, SearchRun& run);

// The counters of the search so far, e its time in ms, and their report to
// the listener (done once at the end of every search that iterated).
SearchStatistics collect_statistics(const SearchRun& run, int e);
void report_statistics(SearchRun& run, int e);

// Where the search stands, for a status request.
SearchStatus search_status(const SearchRun& run);

// The search's poll, at every poll point and after each iteration: the
// listener reads what waits and answers whether it stops the search; with
// nothing waiting, the clock and node rules of the run decide. Raises
// run.abort_search when the search must end.
void poll_search(SearchRun& run);
