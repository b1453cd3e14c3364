#include "driver/game_board.h"

#include "driver/engine.h"
#include "driver/game_end.h"
#include "driver/output.h"
#include "driver/time_control.h"

namespace {

// Scratch board on which a set-up is tried before the game board takes it.
Searcher trial;

}  // namespace

namespace {

// A set-up makes the search driver forget its scores and book ply and grants
// the next move double time. A refused set-up leaves the game as it was, so
// what the trial board reset is put back.
struct SetUpMemory {
  bool new_position, double_time;
  int root_score, prev_score, last_book_ply;
  static SetUpMemory save() { return {::new_position, ::double_time, ::root_score, ::prev_score, ::last_book_ply}; }
  void restore() const {
    ::new_position = new_position;
    ::double_time = double_time;
    ::root_score = root_score;
    ::prev_score = prev_score;
    ::last_book_ply = last_book_ply;
  }
};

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
  const SetUpMemory memory = SetUpMemory::save();
  if (!trial_position_is_sound(fen)) {
    memory.restore();
    return false;
  }
  game.set_fen(fen.c_str());
  return true;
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
  game_result = check_game_end(game);
}

void take_back_game_move() {
  if (game.hply > 0) game.undo_move();
}

void copy_game_to_search() { search_searcher->copy_from(game); }

bool play_ponder_move(Move move) {
  // A table move may come from a torn entry: it is played only when it
  // matches a legal move of the position.
  Searcher& s = *search_searcher;
  Move typed = make_move(move_from(move), move_to(move), 0, 0, piece_kind[move_promotion(move)]);
  if (!on_board(move_from(move)) || !on_board(move_to(move)) || !s.match_move(typed)) return false;
  s.do_move(typed);
  return true;
}

void print_legal_moves() {
  game.pstack->count = 0;
  const int count = game.gen_legal_moves();
  for (int i = 0; i < count; ++i) {
    print_move_fields(game.pstack->moves[i]);
    print("\n");
  }
}
