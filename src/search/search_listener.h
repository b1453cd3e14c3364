// How a search talks to whoever started it.
//
// The search never prints a protocol line and never decides what input
// means. It hands these to the listener of its run (SearchRun::listener):
//
//   on_thinking_line(line)    a new best move at the root, or the end of an
//                             iteration: depth in plies, score (centipawns,
//                             side to move at the root), elapsed ms, nodes,
//                             and the principal variation (root move first,
//                             already continued from the hash table, at most
//                             PV_PRINT_MAX moves).
//   on_statistics(stats)      once after every search that iterated: the raw
//                             counters; the listener does the percentages.
//   on_book_line(text)        the book table, one line at a time, when the
//                             driver asks the opening book before searching.
//   on_root_move(...)         the root search takes up its next move.
//   on_search_input(line, st, run)
//                             a complete input line (newline kept) that waits
//                             while the search runs. The answer is the stop
//                             rule: STOP keeps the line for the command loop
//                             and ends the search, KEEP keeps it and lets the
//                             search go on, ANSWERED means the listener dealt
//                             with it (a status request) and it is dropped.
//                             st describes the search at that moment, run
//                             is the search (a ponderhit starts its clock).
//                             Each
//                             search is asked once about every line: the
//                             kept lines not yet run when it starts come
//                             first, as if they had just arrived.
//   poll_input(run)           the search's poll point (every poll interval
//                             of the move's budget, POLL_INTERVAL nodes or
//                             FINE_POLL_INTERVAL on a short clock, and after
//                             each iteration): read what waits, hand each
//                             line to on_search_input, and answer whether
//                             waiting input stops the search. With nothing
//                             waiting the search applies its own clock and
//                             node rules. The protocols do it with the
//                             driver's check_input.
//
// The search only calls the poll; it never reads input itself. The listener
// runs on whichever search thread prints or polls, always one at a time, and
// may print only through the driver's print.
//
// The move a search returns is not reported here: find_best_move returns it
// and the protocol that asked prints it in its own words ("move ...",
// "bestmove ...").
#pragma once
#include <cstdint>
#include <string>

#include "board/types.h"

struct SearchRun;

struct ThinkingLine {
  int depth;       // iteration, plies
  int score;       // root side to move's view
  int elapsed_ms;  // since the search started
  uint64_t nodes;
  const Move* pv;
  int pv_length;
  int bound;       // BOUND_EXACT, BOUND_LOWER (failed high) or BOUND_UPPER (failed low)
  int seldepth;    // deepest ply reached so far
  uint64_t tbhits; // bitbase probes that answered
  int line_number; // 1.. among several root lines (MultiPV), 0 with one line
};

// What a status request reports.
struct SearchStatus {
  int elapsed_ms;
  uint64_t nodes;
  int depth;         // current iteration
  int moves_left;    // root moves still to search after the current one
  int move_count;    // legal root moves
  Move current_move; // root move being searched, 0 before the first
};

// The counters of a finished search.
struct SearchStatistics {
  int elapsed_ms;
  uint64_t nodes, qnodes;
  uint64_t lazy_evals, full_evals;
  uint32_t splits, bad_splits;
  uint64_t tt_hits, tt_probes;
  uint64_t pawn_hash_hits, pawn_hash_probes;
  uint64_t eval_hash_hits, eval_hash_probes;
};

enum class InputAction { STOP, KEEP, ANSWERED };

// The answer of a poll: nothing waits (the clock and node rules decide),
// waiting input stops the search, or it lets the search go on.
enum class PollAnswer { NOTHING_WAITING, STOP, GO_ON };

class SearchListener {
 public:
  virtual ~SearchListener() = default;
  virtual void on_thinking_line(const ThinkingLine& line) = 0;
  virtual void on_statistics(const SearchStatistics& stats) = 0;
  virtual InputAction on_search_input(const std::string& line, const SearchStatus& status, SearchRun& run) = 0;
  virtual PollAnswer poll_input(SearchRun& run) = 0;
  // A line of the book table that comes before a book move (newline kept);
  // a protocol without a place for it drops it.
  virtual void on_book_line(const char* text) { (void)text; }
  // The root search starts on its number-th move (from 1) of the iteration.
  virtual void on_root_move(int depth, Move move, int number, int elapsed_ms) {
    (void)depth, (void)move, (void)number, (void)elapsed_ms;
  }
};

// A listener that hears nothing and reads no input: a search with it ends on
// its own limits (tools, tests, the bench).
extern SearchListener* const quiet_listener;
