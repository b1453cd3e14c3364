#include "driver/game_end.h"

#include "board/searcher.h"
#include "driver/output.h"

namespace {

// Stops at the first legal move: only mate and stalemate need the full
// answer.
bool has_legal_move(Searcher& s) {
  PlyRecord* rec = s.pstack;
  rec->count = 0;
  s.gen_all();
  // Without room to make a move the test cannot be run; a full history only
  // arises from a game far too long to be over by mate.
  if (s.hply >= MAX_HISTORY) return rec->count > 0;
  for (int i = 0; i < rec->count; i++)
    if (s.leaves_king_safe(rec->moves[i])) return true;
  return false;
}

}  // namespace

int check_game_end(Searcher& s) {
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
