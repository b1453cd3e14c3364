// Long games for the tests, made on the test process's own game board: a
// knight shuffle that comes back to the start position every four plies,
// and random legal games that never end in mate or stalemate.
#pragma once
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "driver/engine.h"
#include "driver/game_board.h"

namespace talvern_test {

inline std::vector<std::string> knight_shuffle(int plies) {
  const char* const cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<std::string> moves;
  for (int k = 0; k < plies; ++k) moves.push_back(cycle[k % 4]);
  return moves;
}

inline std::string coordinate_text(Move m) {
  char from[3], to[3];
  square_to_text(move_from(m), from);
  square_to_text(move_to(m), to);
  std::string text = std::string(from) + to;
  if (int p = move_promotion(m)) text += char(PIECE_LETTERS[piece_kind[p]] | 0x20);
  return text;
}

// Plays the game on the game board from the start position and leaves it
// there, at its last position.
inline std::vector<std::string> random_game(int plies, unsigned seed) {
  std::mt19937 rng(seed);
  set_game_start_position();
  std::vector<std::string> moves;
  while (int(moves.size()) < plies) {
    MoveList list;
    const int count = game.gen_legal_moves(list);
    std::vector<Move> legal(list.moves, list.moves + count);
    std::shuffle(legal.begin(), legal.end(), rng);
    bool played = false;
    for (Move m : legal) {
      std::string text = coordinate_text(m);
      play_move_unjudged(text.c_str());
      if (game.gen_legal_moves(list) > 0) {
        moves.push_back(text);
        played = true;
        break;
      }
      take_back_game_move();
    }
    if (!played) break;  // every move ends the game: keep it as long as it is
  }
  return moves;
}

}  // namespace talvern_test
