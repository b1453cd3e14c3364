/*
 * Translates between SAN text and engine moves. For parse_san, read_pattern turns the text into a
 * SanPattern and matches filters the legal moves by it; how many pass decides the status.
 * move_to_san works the other way, comparing the move with the other legal moves to find what
 * disambiguation it needs, then playing it briefly to see whether it gives check.
 */
#include "book/san_move.h"

#include <algorithm>
#include <cstring>

namespace {

// Capitals only: a small b has to stay a file letter. 0 means no piece letter.
int kind_of_letter(char c) {
  switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    default: return 0;
  }
}

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

// What the text asks for; -1 where it leaves a field open.
struct SanPattern {
  int kind = PAWN;
  int from_file = -1, from_rank = -1;
  Square to = -1;
  int promotion = 0;  // piece kind, 0 none
  int castle = 0;     // 1 king-side, 2 queen-side
};

// The caller ensures that p[0] exists. All the letters must be the same character, so a mix of O
// and 0 is refused.
bool castling_text(const char* p, size_t n, SanPattern& pat) {
  // O-O, O-O-O, and the same with zeros (the digit form of some files).
  char c = p[0];
  if (c != 'O' && c != '0' && c != 'o') return false;
  if (n == 3 && p[1] == '-' && p[2] == c) {
    pat.castle = 1;
    return true;
  }
  if (n == 5 && p[1] == '-' && p[2] == c && p[3] == '-' && p[4] == c) {
    pat.castle = 2;
    return true;
  }
  return false;
}

// "Nbxd7+" loses its plus sign, then gives a knight, target d7 and origin file b; the x is
// skipped. False means the text does not have the shape of a move.
bool read_pattern(const char* text, SanPattern& pat) {
  size_t n = std::strlen(text);
  // Check, mate and annotation marks at the end say nothing about the move.
  while (n > 0 && std::strchr("+#!?", text[n - 1])) n--;
  if (n < 2) return false;
  if (castling_text(text, n, pat)) return true;

  size_t i = 0;
  if (int kind = kind_of_letter(text[0])) {
    pat.kind = kind;
    i = 1;
  }
  // The destination is the last square written; a promotion may follow it.
  size_t end = n;
  // Accepts both "e8=Q" and "e8Q", with a small piece letter too; the digit or "=" before the
  // letter shows that it follows a square.
  if (pat.kind == PAWN && end >= 3 && (is_rank(text[end - 2]) || text[end - 2] == '=')) {
    char last = text[end - 1];
    int promo = kind_of_letter(last >= 'a' && last <= 'z' ? char(last - 'a' + 'A') : last);
    if (promo && promo != KING) {
      pat.promotion = promo;
      end--;
      if (text[end - 1] == '=') end--;
    }
  }
  // The length test comes first, so that the two reads cannot run into the piece letter or before
  // the text.
  if (end < i + 2 || !is_file(text[end - 2]) || !is_rank(text[end - 1])) return false;
  pat.to = make_square(text[end - 1] - '1', text[end - 2] - 'a');
  // Between the piece letter and the destination: an optional origin file
  // and rank, and a capture mark or dash.
  size_t j = i;
  // The bound keeps the destination from being taken as the origin: in "Nf3" j already equals end
  // - 2, so both fields stay open.
  if (j < end - 2 && is_file(text[j])) pat.from_file = text[j++] - 'a';
  if (j < end - 2 && is_rank(text[j])) pat.from_rank = text[j++] - '1';
  if (j < end - 2 && (text[j] == 'x' || text[j] == ':' || text[j] == '-')) j++;
  // Leftover characters make the text invalid.
  return j == end - 2;
}

bool matches(const SanPattern& pat, Move m, int player) {
  if (pat.castle) {
    if (!(m & MOVE_CASTLE)) return false;
    // Square numbers grow with the file, so a king moving to a higher square castles king-side.
    bool king_side = move_to(m) > move_from(m);
    return (pat.castle == 1) == king_side && piece_color[move_piece(m)] == player;
  }
  if (move_to(m) != pat.to || piece_kind[move_piece(m)] != pat.kind) return false;
  if (pat.from_file >= 0 && file_of(move_from(m)) != pat.from_file) return false;
  if (pat.from_rank >= 0 && rank_of(move_from(m)) != pat.from_rank) return false;
  // A pawn written without its file moves straight ahead.
  if (pat.kind == PAWN && pat.from_file < 0 && file_of(move_from(m)) != file_of(pat.to)) return false;
  // Must agree exactly: "e8" without a piece does not match a promotion, nor does "e4=Q" match a
  // plain push.
  return piece_kind[move_promotion(m)] == pat.promotion;
}

}  // namespace

// move is written only when something matched; for SAN_AMBIGUOUS it holds the first match. A full
// history is reported as SAN_ILLEGAL.
SanStatus parse_san(Position& s, const char* text, Move& move) {
  SanPattern pat;
  if (!read_pattern(text, pat)) return SAN_NOT_A_MOVE;
  if (s.history_room() < 1) return SAN_ILLEGAL;
  MoveList legal;
  const int found = s.gen_legal_moves(legal, [&](Move m) { return matches(pat, m, s.player); });
  if (found == 0) return SAN_ILLEGAL;
  move = legal.moves[0];
  return found == 1 ? SAN_OK : SAN_AMBIGUOUS;
}

void move_to_san(Position& s, Move move, char* out) {
  static constexpr const char* KIND_LETTERS = " KQRBNP";
  char* p = out;
  const Square from = move_from(move), to = move_to(move);
  const int kind = piece_kind[move_piece(move)];
  if (move & MOVE_CASTLE) {
    std::strcpy(p, to > from ? "O-O" : "O-O-O");
    p += std::strlen(p);
  } else {
    MoveList legal;
    const int n = s.gen_legal_moves(legal);
    const Move* moves = legal.moves;
    if (kind != PAWN) {
      *p++ = KIND_LETTERS[kind];
      bool other = false, same_file = false, same_rank = false;
      for (int i = 0; i < n; ++i) {
        Move m = moves[i];
        // Only another piece of the same kind that can legally reach the same square calls for
        // disambiguation, so a pinned one does not count.
        if (m == move || move_to(m) != to || piece_kind[move_piece(m)] != kind) continue;
        other = true;
        same_file = same_file || file_of(move_from(m)) == file_of(from);
        same_rank = same_rank || rank_of(move_from(m)) == rank_of(from);
      }
      // The file is preferred, the rank is used when the file is shared, and both when neither
      // alone is enough. Rooks on a1 and a5 going to a3 give "R1a3"; a queen on a1 with others on
      // a3 and c1 gives "Qa1b2".
      if (other && (!same_file || same_rank)) *p++ = char('a' + file_of(from));
      if (other && same_file) *p++ = char('1' + rank_of(from));
    } else if (move_is_capture(move)) {
      *p++ = char('a' + file_of(from));
    }
    if (move_is_capture(move)) *p++ = 'x';
    *p++ = char('a' + file_of(to));
    *p++ = char('1' + rank_of(to));
    if (move_promotion(move)) {
      *p++ = '=';
      *p++ = KIND_LETTERS[piece_kind[move_promotion(move)]];
    }
  }
  // Needs room for the move and for a reply; with less, the check or mate mark is left out.
  if (s.history_room() >= 2) {
    s.do_move(move);
    if (s.in_check()) {
      MoveList replies;
      *p++ = s.gen_legal_moves(replies) ? '+' : '#';
    }
    s.undo_move();
  }
  *p = '\0';
}
