#include "driver/game_board.h"

#include "driver/engine.h"

namespace {

// Scratch board on which a set-up is tried before the game board takes it.
Searcher trial;

int supported_castle_rights(const Searcher& s) {
  const int* b = s.board;
  int rights = s.castle;
  if (b[E1] != WKING) rights &= ~(CASTLE_WK | CASTLE_WQ);
  if (b[H1] != WROOK) rights &= ~CASTLE_WK;
  if (b[A1] != WROOK) rights &= ~CASTLE_WQ;
  if (b[E8] != BKING) rights &= ~(CASTLE_BK | CASTLE_BQ);
  if (b[H8] != BROOK) rights &= ~CASTLE_BK;
  if (b[A8] != BROOK) rights &= ~CASTLE_BQ;
  return rights;
}

// An en-passant square stands only behind a pawn that has just made its
// double step, with the square itself empty.
bool sound_epsquare(const Searcher& s) {
  Square ep = s.epsquare;
  if (ep == 0 || !on_board(ep)) return false;
  if (s.player == WHITE)
    return rank_of(ep) == 5 && s.board[ep] == EMPTY && s.board[ep - 16] == BPAWN &&
           s.board[ep + 16] == EMPTY;
  return rank_of(ep) == 2 && s.board[ep] == EMPTY && s.board[ep + 16] == WPAWN &&
         s.board[ep - 16] == EMPTY;
}

}  // namespace

bool set_game_position(const std::string& fen) {
  trial.player = game.player;  // a side field that names no side keeps the game's
  trial.set_fen(fen.c_str());
  int kings[2] = {0, 0};
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      int piece = trial.board[make_square(rank, file)];
      if (piece == WKING) ++kings[WHITE];
      if (piece == BKING) ++kings[BLACK];
      if ((piece == WPAWN || piece == BPAWN) && (rank == 0 || rank == 7)) return false;
    }
  if (kings[WHITE] != 1 || kings[BLACK] != 1) return false;

  // Rebuild the text with only the rights and en-passant square the men allow.
  std::string placement = fen.substr(0, fen.find(' '));
  std::string text = placement + (trial.player == WHITE ? " w " : " b ");
  int rights = supported_castle_rights(trial);
  if (rights == 0) text += '-';
  for (int bit = 0; bit < 4; ++bit)
    if (rights & (1 << bit)) text += "KQkq"[bit];
  text += ' ';
  if (sound_epsquare(trial)) {
    char square[3];
    square_to_text(trial.epsquare, square);
    text += square;
  } else {
    text += '-';
  }
  text += ' ';
  game.set_fen(text.c_str());
  return true;
}

bool play_typed_move(char*) { return false; }

void play_game_move(Move) {}

void take_back_game_move() {}

void copy_game_to_search() {}

bool play_ponder_move(Move) { return false; }

void print_legal_moves() {}
