#include "driver/protocol.h"

#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/time_control.h"
#include "search/search_driver.h"
#include "search/threads.h"

Protocol* active_protocol = nullptr;

void Protocol::poll_input(Searcher& s) { check_input(s); }

void set_active_protocol(Protocol& protocol) {
  active_protocol = &protocol;
  search_listener = &protocol;
}

Move search_game(bool infinite) {
  copy_game_to_search();
  time_control.infinite = infinite;
  Move move = find_best_move(*search_searcher);
  time_control.infinite = false;
  return move;
}

int set_search_threads(int n) { return set_threads(n); }

void stop_search() { abort_search.store(1, std::memory_order_relaxed); }
