// The generator's move rules against the engine's own move generator: the
// same successors from random 3- and 4-man positions of every ending, pawn
// double steps, promotions and captures included.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/position.h"
#include "egbb/bitbase_moves.h"
#include "egbb_fixture.h"

namespace {

// Indexed by piece code, with '_' filling code 0 so that 1 to 6 give White's men and 7 to 12
// Black's. Both key_of overloads read it, so matching keys also show that generator and engine
// number the pieces alike.
const char LETTERS[] = "_KQRBNPkqrbnp";

std::string fen_of(const egbb::Position& p) {
  char board[64];
  std::fill(board, board + 64, 0);
  for (int i = 0; i < p.men; i++) board[p.sq[i]] = LETTERS[p.piece[i]];
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      char c = board[rank * 8 + file];
      if (!c) {
        empty++;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    // Writes the run of empty squares that reaches the h-file; the flush above happens only when a
    // man follows.
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  // No en-passant square is given, so captures of that kind arise only through the double steps
  // played further down.
  return fen + (p.stm ? " b - - 0 1" : " w - - 0 1");
}

// A position as sorted "piece@square" words, side to move last.
std::string key_of(const egbb::Position& p) {
  std::vector<std::string> men;
  for (int i = 0; i < p.men; i++)
    men.push_back(std::string(1, LETTERS[p.piece[i]]) + std::to_string(p.sq[i]));
  // Sorting drops the slot order, so the same men in other slots give the same key: Ke1, Qd1 and
  // ke8 with White to move become "K4 Q3 k60 w".
  std::sort(men.begin(), men.end());
  std::string k;
  for (const std::string& m : men) k += m + " ";
  return k + (p.stm ? "b" : "w");
}

std::string key_of(const Position& s) {
  std::vector<std::string> men;
  for (int rank = 0; rank < 8; rank++)
    for (int file = 0; file < 8; file++) {
      // The engine's board has 16 entries to a rank, so e8 is read at 7 * 16 + 4 = 116 but written
      // as 60, the generator's number.
      int pc = s.board[rank * 16 + file];
      if (pc > 0 && pc < 13) men.push_back(std::string(1, LETTERS[pc]) + std::to_string(rank * 8 + file));
    }
  std::sort(men.begin(), men.end());
  std::string k;
  for (const std::string& m : men) k += m + " ";
  return k + (s.player ? "b" : "w");
}

TEST(BitbaseMoves, SameSuccessorsAsTheEngine) {
  // A fixed seed repeats the same positions in each run. It must not be zero, since the shifts and
  // xors would then stay at zero.
  uint64_t state = 0x2545F4914F6CDD1DULL;
  auto next = [&] {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  };
  auto engine_board = std::make_unique<Position>();
  int compared = 0, ep_steps = 0, ep_captures = 0;
  for (int id = 0; id < egbb::ENDING_COUNT; id++) {
    const egbb::Ending& e = egbb::ending(id);
    // Many of the pawn-against-pawn ending, where en passant happens.
    const int wanted = std::string(e.name) == "kpkp" ? 20000 : 300;
    for (int found = 0, tries = 0; found < wanted && tries < 1000000; tries++) {
      egbb::Position p;
      if (!egbb::position_at(id, next() % e.size, p) || !egbb::is_legal(p)) continue;
      found++;
      std::vector<std::string> ours, engine;
      egbb::for_each_move(p, [&](const egbb::Successor& s) { ours.push_back(key_of(s.pos)); });
      Position& s = *engine_board;
      std::string fen = fen_of(p);
      ASSERT_TRUE(s.set_fen(fen.c_str())) << fen;
      MoveList legal;
      const int n = s.gen_legal_moves(legal);
      for (int i = 0; i < n; i++) {
        s.do_move(legal.moves[i]);
        engine.push_back(key_of(s));
        // Back to the parent position, because the next move in the list was generated for it.
        s.undo_move();
      }
      std::sort(ours.begin(), ours.end());
      std::sort(engine.begin(), engine.end());
      // Sorted lists rather than sets: the order of generation is ignored, but a move made twice
      // or left out still fails.
      ASSERT_EQ(ours, engine) << e.name << ": " << fen;
      compared++;

      // After a double step beside an enemy pawn: the en-passant reply.
      egbb::for_each_move(p, [&](const egbb::Successor& step) {
        if (step.ep_square < 0) return;
        egbb::Position after;
        std::vector<std::string> ours_ep, engine_ep;
        if (egbb::ep_capture(step.pos, step.ep_square, after)) ours_ep.push_back(key_of(after));
        for (int i = 0; i < n; i++) {
          s.do_move(legal.moves[i]);
          // Finds the engine's counterpart of this double step by the position it leads to. The
          // step is then on the engine's own board, so its replies can include the en-passant
          // capture.
          if (key_of(s) == key_of(step.pos)) {
            MoveList replies;
            s.gen_legal_moves(replies);
            for (int j = 0; j < replies.count; j++) {
              if (!(replies.moves[j] & MOVE_EP)) continue;
              s.do_move(replies.moves[j]);
              engine_ep.push_back(key_of(s));
              s.undo_move();
            }
          }
          s.undo_move();
        }
        EXPECT_EQ(ours_ep, engine_ep) << fen;
        ep_captures += !engine_ep.empty();
        ep_steps++;
      });
    }
  }
  EXPECT_GT(compared, 35 * 250);
  EXPECT_GT(ep_steps, 20) << "double steps beside an enemy pawn";
  EXPECT_GT(ep_captures, 10) << "and en-passant captures after them";
}

}  // namespace
