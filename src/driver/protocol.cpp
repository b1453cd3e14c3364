/*
 * Connects the active protocol to the search, as its listener, and starts each search from a fresh
 * copy of the game board.
 */
#include "driver/protocol.h"

#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/time_control.h"
#include "search/search_driver.h"
#include "search/threads.h"

Protocol* active_protocol = nullptr;

PollAnswer Protocol::poll_input(Searcher& s) { return check_input(s); }

void set_active_protocol(Protocol& protocol) {
  active_protocol = &protocol;
  search_listener = &protocol;
}

Move search_game(const SearchRequest& request, Move predicted) {
  copy_game_to_search();
  begin_search_input();
  // Played on the search's copy after set_root, so the game board never holds the predicted move.
  if (predicted) search_searcher->do_move(predicted);
  return find_best_move(*search_searcher, request);
}

SearchRequest clock_request() {
  SearchRequest request;
  request.limits = time_control;
  request.engine_side = game_state.engine_side;
  return request;
}

int set_search_threads(int n) { return set_threads(n); }

// Relaxed order suffices for the store itself to be atomic.
void stop_search() { abort_search.store(1, std::memory_order_relaxed); }
