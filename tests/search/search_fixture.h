// Helpers shared by the search tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/searcher.h"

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
  PlyRecord& r = *s.pstack;
  int saved = r.count;
  s.gen_all();
  Move found = 0;
  for (int i = saved; i < r.count; i++)
    if (move_text(r.moves[i]) == text) found = r.moves[i];
  r.count = saved;
  EXPECT_NE(found, 0u) << text;
  return found;
}
