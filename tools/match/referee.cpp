// The game referee of the match runner: keeps one game on the engine's own
// board and answers, one line per command read, whether a move is legal and
// whether it ends the game.
//
//   new startpos | new <FEN>   -> "ok <FEN>"  or "error <why>"
//   move <e2e4>|<SAN>          -> "legal <coordinates> <SAN> <result> <reason>" or "illegal"
//   fen                        -> "fen <FEN>"
//   moves                      -> "moves <e2e4> <g1f3> ..." (every legal move)
//   quit
//
// <result> is "*" while the game goes on, else 1-0, 0-1 or 1/2-1/2, and the
// reason one word: checkmate, stalemate, repetition, fifty_moves,
// insufficient_material, ply_limit (or "-" when the game goes on).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "board/position.h"
#include "book/san_move.h"

namespace {

// Room kept below the history's end: the referee never lets a game fill it.
constexpr int PLY_LIMIT = Position::MAX_GAME_PLIES - 10;

struct Game {
  std::unique_ptr<Position> board = std::make_unique<Position>();
  int first_move_number = 1;  // full-move number of the set-up position
  int first_player = WHITE;
};

std::string coordinate(Move m) {
  char from[3], to[3];
  square_to_text(move_from(m), from);
  square_to_text(move_to(m), to);
  std::string text = std::string(from) + to;
  if (int p = move_promotion(m)) text += char(PIECE_LETTERS[piece_kind[p]] | 0x20);
  return text;
}

int legal_moves(Position& s, Move* out) {
  MoveList list;
  const int n = s.gen_legal_moves(list);
  std::copy(list.moves, list.moves + n, out);
  return n;
}

std::string fen(const Game& g) {
  const Position& s = *g.board;
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = s.board[make_square(rank, file)];
      if (code == EMPTY) {
        empty++;
        continue;
      }
      if (empty) text += char('0' + empty);
      empty = 0;
      text += PIECE_LETTERS[code];
    }
    if (empty) text += char('0' + empty);
    if (rank) text += '/';
  }
  text += s.player == WHITE ? " w " : " b ";
  std::string rights;
  if (s.castle & CASTLE_WK) rights += 'K';
  if (s.castle & CASTLE_WQ) rights += 'Q';
  if (s.castle & CASTLE_BK) rights += 'k';
  if (s.castle & CASTLE_BQ) rights += 'q';
  text += rights.empty() ? "-" : rights;
  text += ' ';
  // Only an en-passant square a pawn can actually take on is written, so
  // that equal positions get equal texts.
  bool ep_usable = false;
  if (s.epsquare) {
    Move list[MAX_MOVES];
    Position& board = const_cast<Position&>(s);
    int n = legal_moves(board, list);
    for (int i = 0; i < n; i++) ep_usable |= (list[i] & MOVE_EP) != 0;
  }
  if (ep_usable) {
    char sq[3];
    square_to_text(s.epsquare, sq);
    text += sq;
  } else {
    text += '-';
  }
  int full = g.first_move_number + (s.hply + (g.first_player == BLACK ? 1 : 0)) / 2;
  text += " " + std::to_string(s.fifty) + " " + std::to_string(full);
  return text;
}

// A position a game can be played from: the FEN reader already wants one
// king a side; no pawn on a back rank and the side that just moved not in check.
const char* refuse_position(Position& s) {
  for (int file = 0; file < 8; file++)
    for (int rank : {0, 7}) {
      int code = s.board[make_square(rank, file)];
      if (code == WPAWN || code == BPAWN) return "pawn on a back rank";
    }
  if (s.attacked(s.player, s.king_square(s.opponent))) return "side not to move is in check";
  return nullptr;
}

void set_up(Game& g, const char* arg) {
  auto fresh = std::make_unique<Position>();
  const char* text = std::strcmp(arg, "startpos") == 0 ? START_FEN : arg;
  if (!fresh->set_fen(text)) {
    std::printf("error bad position\n");
    return;
  }
  if (const char* why = refuse_position(*fresh)) {
    std::printf("error %s\n", why);
    return;
  }
  // The full-move number is the sixth field, when given.
  int number = 1, field = 0;
  for (const char* p = text; *p; p++)
    if (*p == ' ' && p[1] && p[1] != ' ' && ++field == 5) number = std::max(1, std::atoi(p + 1));
  g.board = std::move(fresh);
  g.first_move_number = number;
  g.first_player = g.board->player;
  std::printf("ok %s\n", fen(g).c_str());
}

// Mate and stalemate first: a mating move on the hundredth quiet ply wins.
void report_end(Position& s) {
  Move list[MAX_MOVES];
  if (legal_moves(s, list) == 0) {
    if (!s.attacked(s.opponent, s.king_square(s.player))) std::printf(" 1/2-1/2 stalemate\n");
    else std::printf(s.player == WHITE ? " 0-1 checkmate\n" : " 1-0 checkmate\n");
  } else if (s.repetitions(2) >= 2) {
    std::printf(" 1/2-1/2 repetition\n");
  } else if (s.fifty >= 100) {
    std::printf(" 1/2-1/2 fifty_moves\n");
  } else if (s.pawn_count[WHITE] == 0 && s.pawn_count[BLACK] == 0 &&
             s.piece_material[WHITE] + s.piece_material[BLACK] <= 3) {
    std::printf(" 1/2-1/2 insufficient_material\n");
  } else if (s.hply >= PLY_LIMIT) {
    std::printf(" 1/2-1/2 ply_limit\n");
  } else {
    std::printf(" * -\n");
  }
}

void play(Game& g, const char* word) {
  Position& s = *g.board;
  std::string text = word;
  Move m = 0;
  if (s.hply < PLY_LIMIT) {
    m = text.size() <= 5 ? parse_move_text(text.data()) : 0;
    // Coordinates must be exactly the move's: a promotion names its man.
    if (m && (!s.match_move(m) || coordinate(m) != text)) m = 0;
    // Else the word may be the move in SAN, as some xboard engines send.
    Move san_move = 0;
    if (!m && parse_san(s, word, san_move) == SAN_OK) m = san_move;
  }
  if (!m) {
    std::printf("illegal\n");
    return;
  }
  char san[16];
  move_to_san(s, m, san);
  s.do_move(m);
  std::printf("legal %s %s", coordinate(m).c_str(), san);
  report_end(s);
}

}  // namespace

int main() {
  Game game;
  game.board->set_start_position();
  char line[1024];
  while (std::fgets(line, sizeof line, stdin)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    if (std::strncmp(line, "new ", 4) == 0) {
      set_up(game, line + 4);
    } else if (std::strncmp(line, "move ", 5) == 0) {
      play(game, line + 5);
    } else if (std::strcmp(line, "fen") == 0) {
      std::printf("fen %s\n", fen(game).c_str());
    } else if (std::strcmp(line, "moves") == 0) {
      Move list[MAX_MOVES];
      int n = legal_moves(*game.board, list);
      std::printf("moves");
      for (int i = 0; i < n; i++) std::printf(" %s", coordinate(list[i]).c_str());
      std::printf("\n");
    } else if (std::strcmp(line, "quit") == 0) {
      break;
    } else {
      std::printf("error unknown command\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
