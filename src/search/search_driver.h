// The search driver: the one entry point of the search.
#pragma once
#include "search/search_request.h"
#include "search/searcher.h"

// Searches the position of s (the search Searcher) as request asks and
// returns the move to play, or 0 when the side to move has no legal move.
// Every search, whoever asks for it, comes through here.
Move find_best_move(Searcher& s, const SearchRequest& request);

#include <atomic>

#include "search/search_listener.h"

// The counters of the search so far, e its time in ms, and their report to
// the listener (done once at the end of every search that iterated).
SearchStatistics collect_statistics(int e);
void report_statistics(int e);

// Where the search of s stands, for a status request.
SearchStatus search_status(const Searcher& s);

// What the search driver keeps from one search to the next, and what the clock
// rules read of it. A newly set position resets it: every set-up of the game
// board ends with note_new_position.
struct SearchMemory {
  // The two the root search changes are read by the clock rules of every
  // search thread's input poll.
  std::atomic<int> root_score{0};          // the current search's best score, White's view
  int prev_score = 0;                      // root_score at the end of the previous search
  std::atomic<bool> score_in_doubt{false};  // raised by the root search while its score is unsure
  bool double_time = false;     // a position was just set up: the next budget is doubled
  int last_book_ply = 0;        // hply of the last book move played, or of the last set-up
  // prev_score comes from a search of this game, not from the material of a
  // set-up: only then does a fall from it put the score in doubt.
  bool prev_known = false;

  // A copy, only while no search runs.
  SearchMemory& operator=(const SearchMemory& o) {
    root_score.store(o.root_score.load(std::memory_order_relaxed), std::memory_order_relaxed);
    prev_score = o.prev_score;
    score_in_doubt.store(o.score_in_doubt.load(std::memory_order_relaxed), std::memory_order_relaxed);
    double_time = o.double_time;
    last_book_ply = o.last_book_ply;
    prev_known = o.prev_known;
    return *this;
  }
};
extern SearchMemory search_memory;

// What the driver tells the search of the engine's set-up; the search only
// reads it.
struct SearchSettings {
  bool book_on = false;      // use the opening book
  bool egbb_loaded = false;  // the bitbase library answers probes
  // Plies of the game before the first history record of the search board:
  // a long game's board keeps only its latest plies, and the clock and the
  // book count them all.
  int history_base = 0;
};
extern SearchSettings search_settings;

// A new position is on the game board: both scores become its material
// balance (100 per pawn unit, White's view), which no search has confirmed
// yet, the next budget is doubled, and the book is asked again from its ply
// on.
void note_new_position(const Position& board);

// Driver values read by the input poll and the stop rules.
extern std::atomic<int> iteration_depth;  // current iteration in plies
extern int search_start_time;             // now_ms() at the start of the search

// The request of the running search as find_best_move took it, with the
// budget of the move worked out in its limits (alloc_time, max_time); the
// poll of every search thread reads it.
extern SearchRequest active_request;

// The search's poll, at every poll point and after each iteration: the
// listener reads what waits and answers whether it stops the search; with
// nothing waiting, the clock and node rules of the active request decide.
// Raises abort_search when the search must end. root is the root Searcher.
void poll_search(Searcher& root);
