// A protocol is one way of talking to an interface: a command table over the
// same engine. The command loop (command_loop.h) hands every input line to
// the active protocol, and every search reports to it (it is the search's
// listener, search/search_listener.h). xboard_protocol.cpp is the one in use
// at start-up; the start-up file and the command line are xboard command
// lists whichever protocol reads standard input later.
//
// The engine a protocol drives, and where each part lives:
//   the game      game (engine.h), the board of the game in progress;
//                 game_state.engine_side and game_state.game_result say when
//                 the xboard side thinks
//   set position  set_game_position(fen), set_game_start_position(),
//                 mirror_game() (game_board.h); set_game_position refuses
//                 unsound set-ups and then leaves everything as it was. Each
//                 set-up that takes tells the search driver itself
//                 (note_new_position); never call the board's set_fen on game
//   play a move   play_typed_move(word) for coordinate text (e2e4, e7e8q),
//                 play_game_move(move) for a move of the engine; both run the
//                 game-end check, which prints the result claim
//   limits        a SearchRequest (search/search_request.h) per search, built
//                 by the protocol from its own commands: xboard from the clock
//                 settings time_control (tc_level, tc_st, tc_sd, tc_time,
//                 tc_otim in time_control.h) through clock_request(), infinite
//                 while pondering or analysing; UCI from each go line
//   search        search_game(request) below: makes the search's run record
//                 (search/search_run.h) from the request, copies the game into
//                 the search board, searches, returns the move (0 without a
//                 legal move); thinking lines and statistics come back
//                 through the protocol's on_thinking_line / on_statistics
//                 while it runs
//   stop          input waiting during a search goes to on_search_input, whose
//                 answer stops the search or not; stop_search() stops it from
//                 a command run outside the search (xboard's exit)
//   best move     what search_game returns; the protocol prints it its own way
#pragma once
#include <string>

#include "board/types.h"
#include "search/search_listener.h"
#include "search/search_request.h"

class Protocol : public SearchListener {
 public:
  // Runs text (one or more input lines, each with its newline) as this
  // protocol's commands; false when the engine must end.
  virtual bool run_input(std::string& text) = 0;
  // Every protocol polls the same way: check_input (input.h).
  PollAnswer poll_input(SearchRun& run) override;
};

// The protocol that reads standard input and hears the searches.
extern Protocol* active_protocol;
void set_active_protocol(Protocol& protocol);
// The listener of the engine's searches: the active protocol, or the quiet
// listener of search/search_listener.h (the bench).
extern SearchListener* search_listener;

// Searches the game position as request asks, after the predicted move when
// it is not 0 (a ponder search; the caller has made sure it is legal), and
// returns the move found, 0 when there is none. Every search of the engine
// starts here: it makes the search's run record, which lives as long as the
// search.
Move search_game(const SearchRequest& request, Move predicted = 0);
// The same with a run the caller made (game_run) and reads afterwards (its
// counters: the benches).
Move search_game(SearchRun& run, Move predicted = 0);
// A run record for a search of the game: the request, the engine's search
// settings and memory, and search_listener.
SearchRun game_run(const SearchRequest& request);

// A request on the engine's clock settings (time_control) for the side the
// game gives the engine (game_state.engine_side).
SearchRequest clock_request();

// Asks a running search to stop as soon as it can.
void stop_search();

// Search threads: n clamped to 1..MAX_THREADS; returns the count now in use,
// fewer when the platform refuses a thread.
int set_search_threads(int n);
