// Helpers shared by the board tests.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board/position.h"

inline std::unique_ptr<Position> position(const char* fen) {
  auto s = std::make_unique<Position>();
  s->set_fen(fen);
  return s;
}

// Squares of a piece list from head to tail, as text ("a1 h1").
inline std::string list_text(const Position& s, int code) {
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

// Moves of a list from index `from`, as text.
inline std::string moves_text(const MoveList& list, int from = 0) {
  std::string out;
  for (int i = from; i < list.count; i++) {
    if (!out.empty()) out += ' ';
    out += move_text(list.moves[i]);
  }
  return out;
}

inline Square sq(const char* t) { return make_square(t[1] - '1', t[0] - 'a'); }

// The legal move named in coordinate form ("e2e4", "e7e8q"), or 0.
inline Move legal_move(Position& s, const char* text) {
  std::string t = text;
  Move m = parse_move_text(t.data());
  if (!m || !s.match_move(m)) return 0;
  return m;
}

// Plays coordinate moves separated by blanks; false when one is not legal.
inline bool play(Position& s, const char* moves) {
  std::string all = moves;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(' ', at);
    if (end == std::string::npos) end = all.size();
    std::string word = all.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    Move m = legal_move(s, word.c_str());
    if (!m) return false;
    s.do_move(m);
  }
  return true;
}

// Generates with one generator into a fresh list and returns its text.
template <typename F>
std::string generated(const Position& s, F gen) {
  MoveList list;
  list.count = (s.*gen)(list.moves);
  return moves_text(list);
}
