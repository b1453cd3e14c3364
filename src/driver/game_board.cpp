#include "driver/game_board.h"

#include "driver/engine.h"
#include "driver/game_end.h"
#include "driver/output.h"
#include "search/search_driver.h"

namespace {

// Scratch board on which a set-up is tried before the game board takes it.
Position trial;

bool trial_position_is_sound(const std::string& fen) {
  trial.player = game.player;  // a side field that names no side keeps the game's
  // set_fen itself refuses a placement without one king of each colour and
  // drops castling rights and en-passant squares the men do not support.
  if (!trial.set_fen(fen.c_str())) return false;
  for (int file = 0; file < 8; ++file)
    for (Square s : {make_square(0, file), make_square(7, file)})
      if (trial.board[s] == WPAWN || trial.board[s] == BPAWN) return false;
  // The side that is not to move may not stand in check: the search would
  // capture its king.
  return !trial.attacked(trial.player, trial.king_square(trial.opponent));
}

}  // namespace

bool set_game_position(const std::string& fen) {
  if (!trial_position_is_sound(fen)) return false;
  game.set_fen(fen.c_str());
  note_new_position(game);
  return true;
}

void set_game_start_position() {
  game.set_start_position();
  note_new_position(game);
}

void mirror_game() {
  game.mirror();
  note_new_position(game);
}

bool play_typed_move(const char* word) {
  // The parser folds case in place; error messages show the word as typed.
  std::string text = word;
  Move move = parse_move_text(text.data());
  if (!move || !game.match_move(move)) return false;
  if (game.hply >= GAME_HISTORY_LIMIT) {
    print("Error (game record is full): %s\n", word);
    return true;
  }
  play_game_move(move);
  return true;
}

bool play_move_unjudged(const char* word) {
  std::string text = word;
  Move move = parse_move_text(text.data());
  if (!move || !game.match_move(move)) return false;
  game.do_move(move);
  return true;
}

void play_game_move(Move move) {
  game.do_move(move);
  game_state.game_result = check_game_end(game);
}

void take_back_game_move() {
  if (game.hply > 0) game.undo_move();
}

void copy_game_to_search() { search_searcher->set_root(game); }

Move legal_table_move(Position& s, Move move) {
  // A table move may come from a torn or colliding entry: only its squares
  // and promotion are trusted, and only when they name a legal move.
  if (!move || !on_board(move_from(move)) || !on_board(move_to(move))) return 0;
  Move typed = make_move(move_from(move), move_to(move), 0, 0, piece_kind[move_promotion(move)]);
  return s.match_move(typed) ? typed : 0;
}

void print_legal_moves() {
  MoveList legal;
  game.gen_legal_moves(legal);
  for (int i = 0; i < legal.count; ++i) print("%s\n", move_fields_text(legal.moves[i]).c_str());
}
