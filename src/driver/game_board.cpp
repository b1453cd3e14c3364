#include "driver/game_board.h"

#include "driver/engine.h"

namespace {

// Scratch board on which a set-up is tried before the game board takes it.
Searcher trial;

}  // namespace

bool set_game_position(const std::string& fen) {
  trial.player = game.player;  // a side field that names no side keeps the game's
  // set_fen itself refuses a placement without one king of each colour and
  // drops castling rights and en-passant squares the men do not support.
  if (!trial.set_fen(fen.c_str())) return false;
  for (int file = 0; file < 8; ++file)
    for (Square s : {make_square(0, file), make_square(7, file)})
      if (trial.board[s] == WPAWN || trial.board[s] == BPAWN) return false;
  game.set_fen(fen.c_str());
  return true;
}

bool play_typed_move(char*) { return false; }

void play_game_move(Move) {}

void take_back_game_move() {}

void copy_game_to_search() {}

bool play_ponder_move(Move) { return false; }

void print_legal_moves() {}
