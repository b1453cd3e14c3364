#include "driver/game_end.h"

#include "board/searcher.h"
#include "driver/output.h"

namespace {

bool has_legal_move(Searcher& s) {
  PlyRecord* rec = s.pstack;
  rec->count = 0;
  s.gen_captures();
  s.gen_noncaptures();
  // Without room to make a move the test cannot be run; a full history only
  // arises from a game far too long to be over by mate.
  if (s.hply >= MAX_HISTORY) return rec->count > 0;
  for (int i = 0; i < rec->count; i++) {
    s.do_move(rec->moves[i]);
    bool legal = !s.attacked(s.player, s.king_square(s.opponent));
    s.undo_move();
    if (legal) return true;
  }
  return false;
}

// Earlier positions with the same side to move inside the fifty-move window.
template <typename F>
void for_each_repetition(const Searcher& s, F&& found) {
  for (int j = s.hply - 2; j >= 0 && j >= s.hply - s.fifty; j -= 2)
    if (s.hstack[j].hash_key() == s.hash_key && !found()) return;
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
  int repeats = 0;
  for_each_repetition(s, [&] { return ++repeats < 2; });
  if (repeats >= 2) {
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

bool is_draw(const Searcher& s) {
  if (s.fifty > 100) return true;
  bool seen = false;
  for_each_repetition(s, [&] {
    seen = true;
    return false;
  });
  return seen;
}
