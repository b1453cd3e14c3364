// One search, from its request to its move. The caller that starts a search
// (the driver's search_game, a test, a bench) owns a SearchRun for as long as
// the search runs and hands it to find_best_move; every search thread's
// Searcher points to it (Searcher::run) while it works for that search. It
// holds everything that lives for one search: the request as the protocol
// built it, the move's budget, the clocks, the iteration, the root split, the
// stop flag, the counters and the listener. What outlives a search is the
// caller's SearchMemory, which the run refers to.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>

#include "board/types.h"
#include "search/search_limits.h"
#include "search/search_request.h"
#include "search/search_stats.h"

class Position;
class Searcher;
class SearchListener;

// What the search driver keeps from one search to the next, and what the
// clock rules read of it: the driver of the engine owns one and hands it to
// every search of the game. A newly set position resets it
// (note_new_position).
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

// A new position is set up: both scores become its material balance (100
// per pawn unit, White's view), which no search has confirmed yet, the next
// budget is doubled, and the book is asked again from its ply on.
void note_new_position(SearchMemory& memory, const Position& board);

// What the engine's set-up tells a search; copied into the run when it
// starts.
struct SearchSettings {
  bool book_on = false;      // use the opening book
  bool egbb_loaded = false;  // the bitbase library answers probes
  // Plies of the game before the first history record of the search board:
  // a long game's board keeps only its latest plies, and the clock and the
  // book count them all.
  int history_base = 0;
};

// The root's moves while threads share them, written under the root
// Searcher's split_lock during a root split. A thread takes the first move
// no one has taken and scouts it against the root's alpha; a move that
// beats alpha stops them all, and the main thread searches it again with
// the full window and reports it, as it does every new best move.
struct RootSplit {
  uint8_t done[MAX_MOVES];   // searched this iteration: nothing more to learn
  uint8_t taken[MAX_MOVES];  // done, or handed out in the split under way
  int raised = -1;           // index of the move whose scout beat alpha, -1 none
};

// One line of the current iteration of a several-line search.
struct RootLine {
  int score;
  int length;
  Move pv[MAX_PLY];
};

struct SearchRun {
  SearchRun(const SearchRequest& request, const SearchSettings& settings, SearchMemory& memory,
            SearchListener& listener);
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  // What the caller asked and how the engine is set up: read only.
  const SearchRequest request;
  const SearchSettings settings;
  SearchMemory& memory;      // the caller's, outlives the run
  SearchListener& listener;  // hears the search's lines and answers its polls
  // The personality's search rules (SearchRule bits) as the search starts:
  // a parameter changed while it runs counts from the next search on.
  const uint32_t rules;

  // The move's budget: base as allocate_time works it out from
  // request.limits when the search starts; budget is what the stop rules
  // apply, base changed by the easy-move rule and set back to it.
  MoveBudget base;
  MoveBudget budget;

  Searcher* root = nullptr;  // the record the driver searches; the status a poll reports is its
  const int start_time;      // now_ms() when the run was made, the start of the search
  // A UCI ponder search runs on the opponent's time: no clock rule applies
  // until ponderhit starts the engine's clock at clock_start (start_time
  // otherwise). The poll of a search thread writes both while the search
  // runs: clock_start first, then the flag with release, read with acquire.
  std::atomic<bool> awaiting_ponderhit;
  std::atomic<int> clock_start;
  std::atomic<int> iteration_depth{1};  // current iteration in plies
  // Set by the input poll, the clock or the caller (stop_search); every
  // search thread ends its work at its next return to a parent.
  std::atomic<int> abort_search{0};
  // Until the first iteration is done only the hard limit can stop the
  // search: a move with any time at all is a searched one.
  std::atomic<bool> first_iteration_done{false};
  // The root list leaves out legal moves (searchmoves, exclude): its result
  // is no answer for the position and is not stored.
  bool root_restricted = false;
  // The last completed iteration whose best line the table answered and that
  // was therefore not reported (depth 0: none). The depths a search of a
  // position searched before finds in the table are reported as one line,
  // the deepest, once the search reaches a depth the table does not hold, or
  // ends.
  struct UnreportedLine {
    int depth, score, bound;
  } unreported{0, 0, 0};
  SearchStats stats;
  RootSplit root_split;
  RootLine root_lines[MAX_LINES];  // the lines of the current iteration, best first
  LevelRun level;                  // a strength level's budget and candidates

  // Milliseconds since the start of the search.
  int elapsed_ms() const;
  // The time taken on the engine's clock and in all (see SearchTime).
  SearchTime search_time() const;
  // Ponderhit: the engine's clock starts now; nothing when not pondering.
  void ponder_hit();
};
