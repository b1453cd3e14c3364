/*
 * Runs the game searches: a request becomes a run tied to the current listener, the position is
 * copied to the search board, and running_search points at the run while find_best_move works,
 * which is how stop_search reaches it.
 */
#include "driver/protocol.h"

#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/strength_option.h"
#include "driver/time_control.h"
#include "search/search_driver.h"
#include "search/threads.h"

Protocol* active_protocol = nullptr;
SearchListener* search_listener = quiet_listener;

namespace {

// The search under way, for a stop from outside it; null between searches.
SearchRun* running_search = nullptr;

}  // namespace

PollAnswer Protocol::poll_input(SearchRun& run) { return check_input(run); }

void set_active_protocol(Protocol& protocol) {
  active_protocol = &protocol;
  search_listener = &protocol;
}

SearchRun game_run(const SearchRequest& request) {
  return SearchRun(request, search_settings, search_memory, *search_listener);
}

Move search_game(SearchRun& run, Move predicted) {
  copy_game_to_search();
  begin_search_input();
  // Played only after the copy, which would overwrite it; the game itself stays without this move.
  if (predicted) search_searcher->do_move(predicted);
  // Saved so that a search started within another hands the place back, and running_search returns
  // to null after the outermost one.
  SearchRun* const outer = running_search;
  running_search = &run;
  const Move move = find_best_move(*search_searcher, run);
  running_search = outer;
  return move;
}

Move search_game(const SearchRequest& request, Move predicted) {
  SearchRun run = game_run(request);
  return search_game(run, predicted);
}

SearchRequest clock_request() {
  SearchRequest request;
  request.limits = time_control;
  request.engine_side = game_state.engine_side;
  apply_strength_level(request);
  return request;
}

int set_search_threads(int n) { return set_threads(n); }

void stop_search() {
  if (running_search) running_search->abort_search.store(1, std::memory_order_relaxed);
}
