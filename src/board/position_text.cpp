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

// A castling field: KQkq (X-FEN: the outermost rook on that wing), rook
// files (Shredder: HAha, White's upper case), or a mix; "-" for none. A
// field that starts with none of these is taken as no rights, as before
// any of them existed. Each right needs its side's king on the home rank and
// its rook there on that wing.
struct CastlingField {
  int bits = 0;
  Square king[2] = {-1, -1};
  Square rook[4] = {-1, -1, -1, -1};
  bool by_file = false;
  std::string problem;
};

bool castling_letter(char c) {
  return c == 'K' || c == 'Q' || c == 'k' || c == 'q' || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

bool read_castling(Cursor& in, const int* placed, CastlingField& f) {
  if (in.peek() == '-') {
    in.skip();
    return true;
  }
  // Shredder form only when every right is named by its file: a field that
  // mixes in K or Q is X-FEN naming an inner rook.
  f.by_file = castling_letter(in.peek());
  while (castling_letter(in.peek())) {
    const char c = in.take();
    if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') f.by_file = false;
    const int side = (c >= 'a' && c <= 'z') ? BLACK : WHITE;
    const Square home = side == WHITE ? A1 : A8;
    const int rook = WROOK + 6 * side;
    int king_file = -1;
    for (int file = 0; file < 8; file++)
      if (placed[home + file] == WKING + 6 * side) king_file = file;
    if (king_file < 0) {
      f.problem = std::string("castling right ") + c + " without its king on the home rank";
      return false;
    }
    int rook_file = -1;
    bool queen_side;
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper == 'K' || upper == 'Q') {
      queen_side = upper == 'Q';
      // The outermost rook of that wing.
      if (queen_side) {
        for (int file = king_file - 1; file >= 0; file--)
          if (placed[home + file] == rook) rook_file = file;
      } else {
        for (int file = king_file + 1; file < 8; file++)
          if (placed[home + file] == rook) rook_file = file;
      }
    } else {
      const int file = upper - 'A';
      if (placed[home + file] == rook) rook_file = file;
      queen_side = file < king_file;
    }
    if (rook_file < 0) {
      f.problem = std::string("castling right ") + c + " without its rook on the home rank";
      return false;
    }
    const int i = 2 * side + (queen_side ? 1 : 0);
    if (f.rook[i] >= 0 && f.rook[i] != home + rook_file) {
      f.problem = std::string("castling field names two rooks for one wing (") + c + ")";
      return false;
    }
    f.rook[i] = home + rook_file;
    f.king[side] = home + king_file;
    f.bits |= 1 << i;
  }
  return true;
}

}  // namespace

bool Position::set_fen(const char* text, std::string* error) {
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
  // The castling field is read before anything is written, so that a field
  // the men do not fit leaves the position as it was.
  Cursor rest = in;
  rest.skip();  // the side to move
  rest.skip();
  CastlingField rights;
  if (!read_castling(rest, placed, rights)) {
    if (error) *error = rights.problem;
    return false;
  }

  for (Square s = 0; s < 128; s++)
    if (on_board(s)) board[s] = placed[s];

  char side = in.take();
  if (side == 'W' || side == 'w') player = WHITE;
  else if (side == 'B' || side == 'b') player = BLACK;
  opponent = 1 - player;

  in = rest;
  castle = rights.bits;
  shredder_castling = rights.by_file;
  set_castle_rules(rights.king, rights.rook);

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
  // Each right goes to the other colour with its rook on the mirrored square.
  Square king[2] = {-1, -1}, rook[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4; i++)
    if (castle >> i & 1) {
      rook[i ^ 2] = castle_rules[i].rook_from ^ 0x70;
      king[1 - (i >> 1)] = castle_rules[i].king_from ^ 0x70;
    }
  castle = ((castle & 3) << 2) | ((castle >> 2) & 3);
  set_castle_rules(king, rook);
  init_position();
}

std::string Position::fen_text() const {
  std::string text;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int c = board[make_square(rank, file)];
      if (c == EMPTY) {
        empty++;
        continue;
      }
      if (empty) text += char('0' + empty);
      empty = 0;
      text += PIECE_LETTERS[c];
    }
    if (empty) text += char('0' + empty);
    if (rank) text += '/';
  }
  text += player == WHITE ? " w " : " b ";
  if (!castle) text += '-';
  for (int i = 0; i < 4; i++) {
    if (!(castle >> i & 1)) continue;
    const CastleRule& r = castle_rules[i];
    const int side = i >> 1;
    const bool queen_side = i & 1;
    // X-FEN names the outermost rook by its wing, any other by its file.
    bool outermost = true;
    for (Square s = r.rook_from + (queen_side ? -1 : 1); on_board(s) && rank_of(s) == rank_of(r.rook_from);
         s += queen_side ? -1 : 1)
      if (board[s] == WROOK + 6 * side) outermost = false;
    char letter = shredder_castling || !outermost ? char('A' + file_of(r.rook_from)) : (queen_side ? 'Q' : 'K');
    if (side == BLACK) letter = char(std::tolower(static_cast<unsigned char>(letter)));
    text += letter;
  }
  text += ' ';
  if (epsquare) {
    char sq[3];
    square_to_text(epsquare, sq);
    text += sq;
  } else {
    text += '-';
  }
  text += ' ' + std::to_string(fifty) + " 1";
  return text;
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
  // The king onto its own rook is castling with that rook (the Chess960
  // way of writing it, and unambiguous in any start).
  const Square from = move_from(wanted), to = move_to(wanted);
  if (!(wanted & MOVE_CASTLE) && board[from] == WKING + 6 * player && board[to] == WROOK + 6 * player) {
    wanted = castle_move_by_rook(to);
    if (!wanted) return 0;
  }
  const bool castling = wanted & MOVE_CASTLE;
  MoveList legal;
  const auto named = [&](Move m) {
    return (m & MOVE_MATCH_MASK) == (wanted & MOVE_MATCH_MASK) && (!castling || (m & MOVE_CASTLE));
  };
  const int n = gen_legal_moves(legal, named);
  if (n == 0) return 0;
  // A king's step to the g- or c-file may also be a Chess960 castling to
  // it: the step is what coordinates say.
  move = legal.moves[0];
  for (int i = 0; i < n; i++)
    if (!(legal.moves[i] & MOVE_CASTLE)) move = legal.moves[i];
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

// Chess960 coordinate notation: castling as the king taking its own rook
// (e1h1, b1a1), since a king's step to the g- or c-file may be a castling
// too in such a start.
void chess960_coordinate_text(const Position& rules, Move move, char* out) {
  if (!(move & MOVE_CASTLE)) return coordinate_text(move, out);
  square_to_text(move_from(move), out);
  square_to_text(rules.castle_rules[castle_right_index(move)].rook_from, out + 2);
}

void castle_san_text(Move move, char* out) {
  std::strcpy(out, castle_right_index(move) & 1 ? "O-O-O" : "O-O");
}

Move Position::castle_by_name(const char* text) const {
  if (!text) return 0;
  // O-O and O-O-O, with letter O or digit 0 as interfaces write them.
  const char o = text[0];
  if (o != 'O' && o != 'o' && o != '0') return 0;
  const bool king_side = text[1] == '-' && text[2] == o && text[3] == '\0';
  const bool queen_side = text[1] == '-' && text[2] == o && text[3] == '-' && text[4] == o && text[5] == '\0';
  if (!king_side && !queen_side) return 0;
  const int i = 2 * player + (queen_side ? 1 : 0);
  return (castle >> i & 1) ? castle_rules[i].move : 0;
}
