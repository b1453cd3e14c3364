/*
 * Reads Polyglot books and links their entries to engine positions. read_polyglot_book loads a
 * file, decodes its records through get_be and hands back entries in key order. A caller can then
 * search them for the polyglot_key of a position and give the move codes found to polyglot_move,
 * which turns them into engine moves. encode_polyglot_entry is the inverse of the decoder. No
 * state is kept between calls.
 */
#include "book/polyglot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Polyglot numbers the men pawn 0, knight 1, bishop 2, rook 3, queen 4,
// king 5, and puts Black before White: index 2 * piece + (white ? 1 : 0).
constexpr int POLYGLOT_PIECE[7] = {0, 5, 4, 3, 2, 1, 0};  // by PieceKind
// The 781 random numbers lie in sequence: 12 kinds of men times 64 squares (0 to 767), four
// castling rights, eight en-passant files (772 to 779), then the side to move.
constexpr int CASTLE_BASE = 768;
constexpr int EP_BASE = 772;
constexpr int WHITE_TO_MOVE = 780;

// Indexed by the three promotion bits of a move code; 0 means no promotion.
constexpr int PROMOTION_KIND[8] = {0, KNIGHT, BISHOP, ROOK, QUEEN, 0, 0, 0};

// The first byte is the most significant, whatever the host's own byte order: 01 02 gives 258.
uint64_t get_be(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}
// Fills from the last byte backwards, taking the low eight bits each time; bits of v beyond the
// given width are dropped.
void put_be(unsigned char* p, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = uint8_t(v);
}

}  // namespace

uint64_t polyglot_key(const Position& s) {
  uint64_t key = 0;
  // Square numbers up to 127 include some off the board, so the table index is built from rank and
  // file instead of sq.
  for (Square sq = 0; sq < 128; ++sq) {
    if (!on_board(sq)) continue;
    int code = s.board[sq];
    if (code == EMPTY || code == EDGE) continue;
    int kind = 2 * POLYGLOT_PIECE[piece_kind[code]] + (piece_color[code] == WHITE ? 1 : 0);
    // A white pawn on e4 has kind 1, rank 3 and file 4, so it uses number 64 + 24 + 4 = 92.
    key ^= polyglot_random[64 * kind + 8 * rank_of(sq) + file_of(sq)];
  }
  for (int right = 0; right < 4; ++right)
    if (s.castle & (1 << right)) key ^= polyglot_random[CASTLE_BASE + right];
  // The en-passant file counts only when a pawn of the side to move stands
  // beside the pawn that has just advanced two squares.
  if (s.epsquare) {
    // After e2-e4 Black is to move and epsquare is e3; stepping back against Black's pawn
    // direction gives e4, where the pushed pawn stands.
    Square pushed = s.epsquare - pawn_dir[s.player];
    int own_pawn = s.player == WHITE ? WPAWN : BPAWN;
    if (s.board[pushed - 1] == own_pawn || s.board[pushed + 1] == own_pawn)
      key ^= polyglot_random[EP_BASE + file_of(s.epsquare)];
  }
  if (s.player == WHITE) key ^= polyglot_random[WHITE_TO_MOVE];
  return key;
}

PolyglotEntry decode_polyglot_entry(const unsigned char in[POLYGLOT_ENTRY_BYTES]) {
  PolyglotEntry e;
  e.key = get_be(in, 8);
  e.move = uint16_t(get_be(in + 8, 2));
  e.weight = uint16_t(get_be(in + 10, 2));
  e.learn = uint32_t(get_be(in + 12, 4));
  return e;
}

void encode_polyglot_entry(const PolyglotEntry& e, unsigned char out[POLYGLOT_ENTRY_BYTES]) {
  put_be(out, e.key, 8);
  put_be(out + 8, e.move, 2);
  put_be(out + 10, e.weight, 2);
  put_be(out + 12, e.learn, 4);
}

// From the lowest bit up, three bits each: target file, target rank, origin file, origin rank,
// promotion. e2-e4 is 12 * 64 + 28 = 796.
Move polyglot_move(Position& s, uint16_t code) {
  Square to = make_square((code >> 3) & 7, code & 7);
  Square from = make_square((code >> 9) & 7, (code >> 6) & 7);
  int promotion = PROMOTION_KIND[(code >> 12) & 7];
  // Promotion codes 5 to 7 name no piece.
  if ((code >> 12) & 7 && !promotion) return 0;
  int own_rook = s.player == WHITE ? WROOK : BROOK;
  if (piece_kind[s.board[from]] == KING && s.board[to] == own_rook) {
    // The king takes its own rook: castling, written as the king's move.
    if (from == E1 && to == H1) to = G1;
    else if (from == E1 && to == A1) to = C1;
    else if (from == E8 && to == H8) to = G8;
    else if (from == E8 && to == A8) to = C8;
    else return 0;
  }
  // A full game history gives 0 too, so callers cannot tell it from an illegal move.
  if (s.history_room() < 1) return 0;
  Move move = make_move(from, to, 0, 0, promotion);
  return s.match_move(move) ? move : 0;
}

// A failed read leaves entries empty, and error is written only then. An empty file succeeds with
// no entries. The stable sort keeps moves of the same position in file order.
bool read_polyglot_book(const char* path, std::vector<PolyglotEntry>& entries, std::string& error) {
  entries.clear();
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    error = std::string(path) + ": cannot be opened (" + std::strerror(errno) + ")";
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before fclose.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = std::string(path) + ": cannot be read";
    return false;
  }
  if (bytes.size() % POLYGLOT_ENTRY_BYTES != 0) {
    error = std::string(path) + ": " + std::to_string(bytes.size()) +
            " bytes, not a whole number of 16-byte Polyglot entries";
    return false;
  }
  entries.resize(bytes.size() / POLYGLOT_ENTRY_BYTES);
  for (size_t i = 0; i < entries.size(); ++i)
    entries[i] = decode_polyglot_entry(bytes.data() + i * POLYGLOT_ENTRY_BYTES);
  // Lookups need the entries in key order; a book that is not gets sorted
  // rather than silently missing positions.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
  return true;
}
