/*
 * Sets up the state of one search, reads its two clocks, which differ only once a ponder search
 * has had its ponderhit, and resets the between-search memory for a new position.
 */
#include "search/search_run.h"

#include "board/position.h"
#include "eval/personality.h"

SearchRun::SearchRun(const SearchRequest& request_, const SearchSettings& settings_, SearchMemory& memory_,
                     SearchListener& listener_)
    : request(request_),
      settings(settings_),
      memory(memory_),
      listener(listener_),
      rules(search_rules(personality_params)),
      start_time(now_ms()),
      awaiting_ponderhit(request_.ponder),
      clock_start(start_time) {}

int SearchRun::elapsed_ms() const { return now_ms() - start_time; }

SearchTime SearchRun::search_time() const {
  // Both times stay hugely negative while pondering; halving INT_MIN leaves room for further
  // arithmetic without overflow.
  if (awaiting_ponderhit.load(std::memory_order_acquire)) return {INT_MIN / 2, INT_MIN / 2};
  const int now = now_ms();
  return {now - clock_start.load(std::memory_order_relaxed), now - start_time};
}

void SearchRun::ponder_hit() {
  // A second ponderhit must not restart a clock that is already running.
  if (!awaiting_ponderhit.load(std::memory_order_relaxed)) return;
  clock_start.store(now_ms(), std::memory_order_relaxed);
  awaiting_ponderhit.store(false, std::memory_order_release);
}

void note_new_position(SearchMemory& memory, const Position& b) {
  // White with 10 and 5 pawns against 9 and 5 gives 100.
  memory.prev_score =
      100 * ((b.piece_material[WHITE] + b.pawn_count[WHITE]) - (b.piece_material[BLACK] + b.pawn_count[BLACK]));
  memory.root_score.store(memory.prev_score, std::memory_order_relaxed);
  memory.double_time = true;
  memory.last_book_ply = b.hply;
  memory.prev_known = false;
}
