// Positions and moves as text: FEN in, long algebraic and coordinate moves,
// the board diagram and the move-field listing.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/position.h"

namespace {

constexpr const char* FILE_LETTERS = "abcdefgh";
constexpr const char* RANK_DIGITS = "12345678";

// Reads a text one character at a time and never steps past its terminator.
struct Cursor {
  const char* p;
  char peek() const { return *p; }
  char take() { return *p ? *p++ : '\0'; }
  void skip() { if (*p) p++; }
};

int letter_code(char c) {
  if (c == '\0') return -1;
  const char* hit = std::strchr(PIECE_LETTERS, c);
  return hit ? int(hit - PIECE_LETTERS) : -1;
}

bool placement_char(char c) { return letter_code(c) >= 0 || (c >= '0' && c <= '9'); }

}  // namespace

bool Position::set_fen(const char* text) {
  Cursor in{text ? text : ""};
  int placed[128];
  for (Square s = 0; s < 128; s++) placed[s] = EMPTY;

  // Placement, rank 8 first. A rank that describes more than eight squares
  // is cut at its end and the rest of its text up to the separator dropped;
  // a '/' before the end of a rank leaves the rest of that rank empty, and a
  // blank ends the placement early.
  bool placement_done = false;
  for (int rank = 7; rank >= 0 && in.peek() && !placement_done; rank--) {
    int file = 0;
    bool separated = false;
    while (file <= 7) {
      char c = in.take();
      if (c == '\0') break;
      if (c == '/' || c == ' ') {
        separated = true;
        placement_done = c == ' ';
        break;
      }
      int code = letter_code(c);
      if (code >= 0) {
        placed[make_square(rank, file)] = code;
        file++;
      } else if (c >= '2' && c <= '8') {
        file += c - '0';
      } else {
        file++;
      }
    }
    if (separated) continue;
    if (placement_char(in.peek()))
      while (in.peek() && in.peek() != '/' && in.peek() != ' ') in.skip();
    if (in.take() == ' ') placement_done = true;
  }

  // One king per side, and no more men than promotions can make: more would
  // let a move list outgrow its fixed room.
  int count[16] = {};
  for (Square s = 0; s < 128; s++) count[placed[s]]++;
  for (int side = 0; side < 2; side++) {
    const int* c = count + 6 * side;
    int pawns = c[WPAWN];
    int promoted = std::max(c[WQUEEN] - 1, 0) + std::max(c[WROOK] - 2, 0) +
                   std::max(c[WBISHOP] - 2, 0) + std::max(c[WKNIGHT] - 2, 0);
    if (c[WKING] != 1 || pawns > 8 || promoted > 8 - pawns) return false;
  }
  for (Square s = 0; s < 128; s++)
    if (on_board(s)) board[s] = placed[s];

  char side = in.take();
  if (side == 'W' || side == 'w') player = WHITE;
  else if (side == 'B' || side == 'b') player = BLACK;
  opponent = 1 - player;

  in.skip();
  castle = 0;
  if (in.peek() == '-') {
    in.skip();
  } else {
    static constexpr const char* RIGHTS = "KQkq";
    while (in.peek() && std::strchr(RIGHTS, in.peek()))
      castle |= 1 << (std::strchr(RIGHTS, in.take()) - RIGHTS);
  }
  // A right whose king or rook is not at home would let castling move
  // whatever stands there: such rights are dropped.
  if (board[E1] != WKING) castle &= ~(CASTLE_WK | CASTLE_WQ);
  if (board[H1] != WROOK) castle &= ~CASTLE_WK;
  if (board[A1] != WROOK) castle &= ~CASTLE_WQ;
  if (board[E8] != BKING) castle &= ~(CASTLE_BK | CASTLE_BQ);
  if (board[H8] != BROOK) castle &= ~CASTLE_BK;
  if (board[A8] != BROOK) castle &= ~CASTLE_BQ;

  in.skip();
  epsquare = 0;
  if (in.peek() == '-') {
    in.skip();
  } else {
    char f = in.take();
    char r = in.take();
    const char* fp = f ? std::strchr(FILE_LETTERS, f) : nullptr;
    const char* rp = r ? std::strchr(RANK_DIGITS, r) : nullptr;
    if (fp && rp) {
      Square e = make_square(int(rp - RANK_DIGITS), int(fp - FILE_LETTERS));
      // Only the square a pawn of the side that just moved has passed over
      // can be captured into; anything else would let en passant remove a
      // man that is not there.
      int pawn = player == WHITE ? BPAWN : WPAWN;
      if (rank_of(e) == (player == WHITE ? 5 : 2) && board[e] == EMPTY &&
          board[e - pawn_dir[player]] == pawn)
        epsquare = e;
    }
  }

  in.skip();
  if (in.peek() == '\0') {
    fifty = 0;
  } else if (std::isdigit(static_cast<unsigned char>(in.peek()))) {
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(in.peek()))) {
      if (n < 100000) n = n * 10 + (in.take() - '0');
      else in.skip();
    }
    fifty = n;
  }

  init_position();
  return true;
}

void Position::set_start_position() { set_fen(START_FEN); }

void Position::mirror() {
  auto flip = [](int c) {
    if (c >= WKING && c <= WPAWN) return c + 6;
    if (c >= BKING && c <= BPAWN) return c - 6;
    return c;
  };
  for (Square s = 0; s < 64; s++) {
    if (!on_board(s)) continue;
    int low = board[s], high = board[s ^ 0x70];
    board[s] = flip(high);
    board[s ^ 0x70] = flip(low);
  }
  player = 1 - player;
  opponent = 1 - player;
  if (epsquare) epsquare ^= 0x70;
  castle = ((castle & 3) << 2) | ((castle >> 2) & 3);
  init_position();
}

std::string Position::board_text() const {
  std::string text = "\n";
  for (int rank = 7; rank >= 0; rank--) {
    text += '\t';
    for (int file = 0; file < 8; file++) text += PIECE_LETTERS[board[make_square(rank, file)]];
    text += '\n';
  }
  return text;
}

Move parse_move_text(char* text) {
  if (!text) return 0;
  // Only characters before the terminator are looked at or changed.
  int len = 0;
  while (len < 5 && text[len]) len++;
  if (len < 4) return 0;
  text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  text[2] = char(std::tolower(static_cast<unsigned char>(text[2])));
  if (len == 5) text[4] = char(std::tolower(static_cast<unsigned char>(text[4])));
  auto is_file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto is_rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!is_file(text[0]) || !is_rank(text[1]) || !is_file(text[2]) || !is_rank(text[3])) return 0;
  Square from = make_square(text[1] - '1', text[0] - 'a');
  Square to = make_square(text[3] - '1', text[2] - 'a');
  int promotion = 0;
  if (len == 5) {
    switch (text[4]) {
      case 'n': promotion = KNIGHT; break;
      case 'b': promotion = BISHOP; break;
      case 'r': promotion = ROOK; break;
      case 'q': promotion = QUEEN; break;
      default: break;
    }
  }
  return Move(from) | (Move(to) << 8) | (Move(promotion) << 24);
}

void square_to_text(Square s, char* buffer) {
  buffer[0] = FILE_LETTERS[file_of(s)];
  buffer[1] = RANK_DIGITS[rank_of(s) & 7];
  buffer[2] = '\0';
}

void move_to_text(Move move, char* buffer) {
  char* out = buffer;
  int kind = piece_kind[move_piece(move)];
  if (kind >= KING && kind <= KNIGHT) *out++ = PIECE_LETTERS[kind];
  square_to_text(move_from(move), out);
  out += 2;
  *out++ = move_is_capture(move) ? 'x' : '-';
  square_to_text(move_to(move), out);
  out += 2;
  if (int p = move_promotion(move)) {
    *out++ = '=';
    *out++ = PIECE_LETTERS[piece_kind[p]];
  }
  *out = '\0';
}

std::string move_fields_text(Move move) {
  char from[3], to[3];
  square_to_text(move_from(move), from);
  square_to_text(move_to(move), to);
  auto letter = [](int code) { return code < 14 ? PIECE_LETTERS[code] : '?'; };
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %c %c %c ep = %d cst=%d", from, to,
                letter(move_piece(move)), letter(move_captured(move)),
                letter(move_promotion(move)), int(move & MOVE_EP), int(move & MOVE_CASTLE));
  return text;
}

int Position::match_move(Move& move) {
  if (hply >= MAX_HISTORY) return 0;
  Move wanted = move;
  if (int kind = move_promotion(wanted)) {
    int code = kind + 6 * player;
    wanted = (wanted & ~Move(0x0F000000)) | (Move(code & 15) << 24);
  }
  MoveList legal;
  const auto named = [&](Move m) { return (m & MOVE_MATCH_MASK) == (wanted & MOVE_MATCH_MASK); };
  if (gen_legal_moves(legal, named) == 0) return 0;
  move = legal.moves[0];
  return 1;
}

// Coordinate notation: from and to square, and a lower-case promotion
// letter (e2e4, e1g1, e7e8q).
void coordinate_text(Move move, char* out) {
  square_to_text(move_from(move), out);
  square_to_text(move_to(move), out + 2);
  out[4] = '\0';
  if (int p = move_promotion(move)) {
    out[4] = char(std::tolower(PIECE_LETTERS[piece_kind[p]]));
    out[5] = '\0';
  }
}
