// What a caller asks of one search. Each protocol builds one from its own
// commands and hands it to find_best_move; the search reads nothing else of
// the caller's. Another kind of request (a number of lines to show, a mate to
// look for) is one more field here with its default, filled in by the
// protocols that know it.
#pragma once
#include "board/types.h"
#include "search/search_limits.h"
#include "search/strength_level.h"

inline constexpr int MAX_LINES = 32;  // the most root lines a search reports

struct SearchRequest {
  // Clocks and limits; the driver works out the budget of the move from them.
  // infinite: no clock rule, book move or easy move (pondering, analysis).
  TimeControl limits;
  // Root moves the search may choose from (UCI searchmoves), as the move
  // generator writes them; with none, or none of them legal, every legal move.
  Move root_filter[MAX_MOVES];
  int root_filter_count = 0;
  // A UCI ponder search: it runs on the opponent's time and no clock rule
  // applies until ponderhit starts the engine's clock. (xboard ponders with
  // infinite limits instead.)
  bool ponder = false;
  // Analysis: never a book move; the limits are infinite as well.
  bool analyse = false;
  // The side the engine plays, 0 White, 1 Black, 2 neither: the clock rules
  // and the root-doubt test look at scores from its view.
  int engine_side = NEUTRAL;
  // A mate to look for (UCI go mate N): the search ends once an iteration
  // proves a mate in at most this many moves for the side to move; 0: none.
  int mate_moves = 0;
  // The first iteration searches one ply rather than two, so that a GUI
  // hears of depth 1 (and go depth 1 is one ply).
  bool from_depth_one = false;
  // Lines to find and report (MultiPV): the best `lines` root moves, each
  // with its own exact score and line. 1: the one best move, searched as
  // ever.
  int lines = 1;
  // A strength level to play at (off: the full engine).
  StrengthLevel level;

  // Adds a root move to the filter; false when the filter is full.
  bool add_root_move(Move m) {
    if (root_filter_count >= MAX_MOVES) return false;
    root_filter[root_filter_count++] = m;
    return true;
  }
};
