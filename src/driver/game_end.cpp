#include "driver/game_end.h"

#include "board/position.h"
#include "driver/output.h"

namespace {

// Without room to make a move the legality test cannot be run, and the
// pseudo-legal moves count: a full history only arises from a game far too
// long to be over by mate.
bool has_legal_move(Position& s) {
  MoveList legal;
  return s.gen_legal_moves(legal) > 0;
}

}  // namespace

int check_game_end(Position& s) {
  if (!has_legal_move(s)) {
    bool in_check = s.hply > 0 ? s.in_check() : s.attacked(s.opponent, s.king_square(s.player)) != 0;
    if (!in_check) {
      print("1/2-1/2 {Stalemate}\n");
      return RESULT_DRAW;
    }
    if (s.player == BLACK) {
      print("1-0 {White mates}\n");
      return RESULT_WHITE_WINS;
    }
    print("0-1 {Black mates}\n");
    return RESULT_BLACK_WINS;
  }
  if (s.repetitions(2) >= 2) {
    print("1/2-1/2 {Draw by repetition}\n");
    return RESULT_DRAW;
  }
  if (s.fifty >= 100) {
    print("1/2-1/2 {Draw by fifty move rule}\n");
    return RESULT_DRAW;
  }
  if (s.pawn_count[WHITE] == 0 && s.pawn_count[BLACK] == 0 &&
      s.piece_material[WHITE] + s.piece_material[BLACK] <= 3) {
    print("1/2-1/2 {Draw by insufficent material}\n");
    return RESULT_DRAW;
  }
  return RESULT_NONE;
}
