// Helpers shared by the board tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/searcher.h"

inline std::unique_ptr<Searcher> position(const char* fen) {
  auto s = std::make_unique<Searcher>();
  s->set_fen(fen);
  return s;
}

// Squares of a piece list from head to tail, as text ("a1 h1").
inline std::string list_text(const Searcher& s, int code) {
  std::string out;
  for (const PieceNode* n = s.plist[code]; n; n = n->next) {
    char sq[3];
    square_to_text(n->square, sq);
    if (!out.empty()) out += ' ';
    out += sq;
  }
  return out;
}

inline std::string move_text(Move m) {
  char buf[16];
  move_to_text(m, buf);
  return buf;
}

// Moves of the current ply record from index `from`, as text.
inline std::string moves_text(const Searcher& s, int from = 0) {
  std::string out;
  for (int i = from; i < s.pstack->count; i++) {
    if (!out.empty()) out += ' ';
    out += move_text(s.pstack->moves[i]);
  }
  return out;
}

inline Square sq(const char* t) { return make_square(t[1] - '1', t[0] - 'a'); }
