#include "driver/game_board.h"

#include <algorithm>
#include <cstring>

#include "driver/engine.h"
#include "driver/game_end.h"
#include "driver/output.h"
#include "search/search_driver.h"

namespace {

// Scratch board on which a set-up is tried before the game board takes it.
Position trial;

// Every ply since the set-up, oldest first; the game board's history is
// always the newest game.hply of them.
struct GameRecord {
  HistoryEntry entries[GAME_RECORD_SIZE];
  int count = 0;    // entries in use
  int dropped = 0;  // plies older than entries[0], no longer kept
};
GameRecord record;

void clear_record() {
  record.count = 0;
  record.dropped = 0;
}

// The board's history ran up to its limit: the oldest plies leave it (the
// record still has them).
void shorten_board_history() {
  if (game.hply < BOARD_HISTORY_HIGH) return;
  const int drop = game.hply - BOARD_HISTORY_KEEP;
  std::memmove(game.hstack, game.hstack + drop, sizeof(HistoryEntry) * size_t(BOARD_HISTORY_KEEP));
  game.hply = BOARD_HISTORY_KEEP;
}

// Before a take-back: the board gets back from the record the plies it
// dropped, up to BOARD_HISTORY_KEEP, so that the position taken back to
// still sees its repetitions and its check status.
void lengthen_board_history() {
  const int want = std::min(record.count, BOARD_HISTORY_KEEP);
  const int add = want - game.hply;
  if (add <= 0) return;
  std::memmove(game.hstack + add, game.hstack, sizeof(HistoryEntry) * size_t(game.hply));
  std::memcpy(game.hstack, record.entries + (record.count - want), sizeof(HistoryEntry) * size_t(add));
  game.hply = want;
}

void make_game_move(Move move) {
  shorten_board_history();
  game.do_move(move);
  if (record.count == GAME_RECORD_SIZE) {
    // Longer than any game the draw rules allow: the oldest plies go.
    constexpr int DROP = GAME_RECORD_SIZE / 8;
    std::memmove(record.entries, record.entries + DROP, sizeof(HistoryEntry) * size_t(record.count - DROP));
    record.count -= DROP;
    record.dropped += DROP;
  }
  record.entries[record.count++] = game.hstack[game.hply - 1];
}

bool trial_position_is_sound(const std::string& fen, std::string* why) {
  trial.player = game.player;  // a side field that names no side keeps the game's
  // set_fen itself refuses a placement without one king of each colour and
  // a castling field the men do not fit, and drops en-passant squares they
  // do not support.
  if (!trial.set_fen(fen.c_str(), why)) return false;
  for (int file = 0; file < 8; ++file)
    for (Square s : {make_square(0, file), make_square(7, file)})
      if (trial.board[s] == WPAWN || trial.board[s] == BPAWN) return false;
  // The side that is not to move may not stand in check: the search would
  // capture its king.
  return !trial.attacked(trial.player, trial.king_square(trial.opponent));
}

}  // namespace

bool set_game_position(const std::string& fen, std::string* why) {
  if (!trial_position_is_sound(fen, why)) return false;
  game.set_fen(fen.c_str());
  clear_record();
  note_new_position(search_memory, game);
  return true;
}

void set_game_start_position() {
  game.set_start_position();
  clear_record();
  note_new_position(search_memory, game);
}

void mirror_game() {
  game.mirror();
  clear_record();
  note_new_position(search_memory, game);
}

Move typed_game_move(const char* word) {
  // The parser folds case in place; error messages show the word as typed.
  std::string text = word;
  Move move = parse_move_text(text.data());
  if (!move) move = game.castle_by_name(word);
  return move && game.match_move(move) ? move : 0;
}

bool play_typed_move(const char* word) {
  const Move move = typed_game_move(word);
  if (!move) return false;
  play_game_move(move);
  return true;
}

bool play_move_unjudged(const char* word) {
  std::string text = word;
  Move move = parse_move_text(text.data());
  if (!move || !game.match_move(move)) return false;
  make_game_move(move);
  return true;
}

void play_game_move(Move move) {
  make_game_move(move);
  game_state.game_result = check_game_end(game);
}

bool take_back_game_move() {
  if (record.count == 0) return false;
  lengthen_board_history();
  game.undo_move();
  --record.count;
  return true;
}

int game_plies() { return record.dropped + record.count; }
int game_record_first() { return record.dropped; }
const HistoryEntry& game_record_entry(int i) { return record.entries[i - record.dropped]; }

void copy_game_to_search() {
  search_searcher->set_root(game);
  search_settings.history_base = game_plies() - game.hply;
}

Move legal_table_move(Position& s, Move move) {
  // A table move may come from a torn or colliding entry: only its squares
  // and promotion are trusted, and only when they name a legal move.
  if (!move || !on_board(move_from(move)) || !on_board(move_to(move))) return 0;
  // The castling flag stays: a Chess960 castling may share its squares with a king's step.
  Move typed = make_move(move_from(move), move_to(move), 0, 0, piece_kind[move_promotion(move)], move & MOVE_CASTLE);
  return s.match_move(typed) ? typed : 0;
}

void print_legal_moves() {
  MoveList legal;
  game.gen_legal_moves(legal);
  for (int i = 0; i < legal.count; ++i) print("%s\n", move_fields_text(legal.moves[i]).c_str());
}
