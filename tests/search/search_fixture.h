// Helpers shared by the search tests.
#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/engine.h"
#include "eval/personality.h"
#include "search/search_run.h"
#include "search/searcher.h"
#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/search_stats.h"
#include "search/threads.h"

// The shipped default personality in every phase, or another set built on it.
inline void use_personality(const PersonalityParams& p) {
  for (PersonalityParams& phase : personality_params) phase = p;
}

// A run record for a search that a test starts itself, at a node or at the
// root: the engine's settings and memory, a listener (quiet unless given),
// and s pointing to it.
struct TestRun : SearchRun {
  explicit TestRun(Searcher& s, const SearchRequest& request = SearchRequest(),
                   SearchListener& listener = *quiet_listener)
      : SearchRun(request, search_settings, search_memory, listener) {
    root = &s;
    s.run = this;
  }
};

// Searches the current position of s as a node one ply below a root, to
// `plies` (0: quiescence) with the window (alpha, beta), in a run of its
// own; the input poll is kept away.
inline int node_score(Searcher& s, int plies, int alpha = -SCORE_INFINITY, int beta = SCORE_INFINITY) {
  TestRun run(s);
  run.stats.poll_at = std::numeric_limits<uint64_t>::max();
  run.iteration_depth = plies;
  s.ply = 1;
  s.pstack = s.stack + 1;
  s.stack[0].search_state = STATE_FULL;
  PlyRecord& n = s.stack[1];
  n.alpha = alpha;
  n.beta = beta;
  n.depth = plies * DEPTH_UNIT;
  n.node_type = PV_NODE;
  n.search_state = STATE_NULL;
  n.extended = n.reduction = 0;
  s.search();
  s.ply = 0;
  s.pstack = s.stack;
  s.run = nullptr;
  return n.best_score;
}

inline std::unique_ptr<Searcher> position(const char* fen) {
  auto s = std::make_unique<Searcher>();
  EXPECT_TRUE(s->set_fen(fen)) << fen;
  return s;
}

inline std::string move_text(Move m) {
  char buf[16];
  move_to_text(m, buf);
  return buf;
}

// The move of the side to move written as text, found among its generated moves.
inline Move find_move(Searcher& s, const std::string& text) {
  MoveList r;
  r.count = s.gen_all(r.moves);
  Move found = 0;
  for (int i = 0; i < r.count; i++)
    if (move_text(r.moves[i]) == text) found = r.moves[i];
  EXPECT_NE(found, 0u) << text;
  return found;
}
