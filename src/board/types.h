// Piece codes, squares, moves and the constant piece tables shared by every
// part of the engine.
#pragma once
#include <cstdint>

using Square = int;     // 0x88 index: rank * 16 + file
using Move = uint32_t;  // packed move word, 0 = no move

enum Side : int { WHITE = 0, BLACK = 1, NEUTRAL = 2 };

enum PieceCode : int {
  EMPTY = 0,
  WKING = 1, WQUEEN, WROOK, WBISHOP, WKNIGHT, WPAWN,
  BKING = 7, BQUEEN, BROOK, BBISHOP, BKNIGHT, BPAWN,
  EDGE = 13
};

enum PieceKind : int { KING = 1, QUEEN = 2, ROOK = 3, BISHOP = 4, KNIGHT = 5, PAWN = 6 };

// One string names every piece code; all text routines index it.
inline constexpr const char PIECE_LETTERS[] = "_KQRBNPkqrbnpZ";

inline constexpr int piece_kind[16] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 13, 0, 0};
inline constexpr int piece_color[16] = {2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0};
// Material units for counting and phase tests (not centipawns).
inline constexpr int piece_value[16] = {0, 0, 9, 5, 3, 3, 1, 0, 9, 5, 3, 3, 1, 0, 0, 0};
// Attack-table bit of each piece; pawns differ by colour since they attack one way.
inline constexpr int piece_mask[16] = {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20,
                                       0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0, 0, 0};
inline constexpr int pawn_dir[2] = {16, -16};

// Square helpers.
constexpr bool on_board(Square s) { return (s & 0x88) == 0; }
constexpr int rank_of(Square s) { return s >> 4; }
constexpr int file_of(Square s) { return s & 7; }
constexpr int sq64(Square s) { return (s + (s & 7)) >> 1; }  // rank * 8 + file
constexpr Square sq88(int i) { return i + (i & ~7); }  // inverse of sq64
constexpr uint64_t square_bit(Square s) { return uint64_t(1) << sq64(s); }
constexpr Square make_square(int rank, int file) { return rank * 16 + file; }
// King steps between two squares: the larger of the file and rank differences.
constexpr int king_distance(Square a, Square b) {
  const int df = file_of(a) > file_of(b) ? file_of(a) - file_of(b) : file_of(b) - file_of(a);
  const int dr = rank_of(a) > rank_of(b) ? rank_of(a) - rank_of(b) : rank_of(b) - rank_of(a);
  return df > dr ? df : dr;
}

enum : Square {
  A1 = 0, B1, C1, D1, E1, F1, G1, H1,
  A2 = 16, B2, C2, D2, E2, F2, G2, H2,
  A3 = 32, B3, C3, D3, E3, F3, G3, H3,
  A4 = 48, B4, C4, D4, E4, F4, G4, H4,
  A5 = 64, B5, C5, D5, E5, F5, G5, H5,
  A6 = 80, B6, C6, D6, E6, F6, G6, H6,
  A7 = 96, B7, C7, D7, E7, F7, G7, H7,
  A8 = 112, B8, C8, D8, E8, F8, G8, H8
};

// Move word layout (0 is no move):
//
//   bits   mask        field
//   0-7    0x000000FF  from-square (0x88 index)
//   8-15   0x0000FF00  to-square (0x88 index)
//   16-19  0x000F0000  moving piece code
//   20-23  0x00F00000  captured piece code, 0 for none (for en passant the pawn taken)
//   24-27  0x0F000000  promotion piece code (the mover's queen..knight), 0 for none
//   28     0x10000000  MOVE_EP: en-passant capture
//   29     0x20000000  MOVE_CASTLE: castling, the king's move
//   30-31              unused, always 0
inline constexpr Move MOVE_EP = 0x10000000;
inline constexpr Move MOVE_CASTLE = 0x20000000;
inline constexpr Move MOVE_MATCH_MASK = 0x0F00FFFF;  // from, to, promotion

constexpr Square move_from(Move m) { return m & 0xFF; }
constexpr Square move_to(Move m) { return (m >> 8) & 0xFF; }
constexpr int move_piece(Move m) { return (m >> 16) & 0xF; }
constexpr int move_captured(Move m) { return (m >> 20) & 0xF; }
constexpr int move_promotion(Move m) { return (m >> 24) & 0xF; }
constexpr bool move_is_capture(Move m) { return (m & 0x00F00000) != 0; }
// Moves that change the material: never killers, never history-scored, never reduced.
constexpr bool is_capture_or_promotion(Move m) { return move_is_capture(m) || move_promotion(m) != 0; }
constexpr Move make_move(Square from, Square to, int piece, int captured = 0,
                         int promotion = 0, Move flags = 0) {
  return Move(from) | (Move(to) << 8) | (Move(piece) << 16) | (Move(captured) << 20) |
         (Move(promotion) << 24) | flags;
}

// The four castling moves are fixed words.
inline constexpr Move CASTLE_MOVE_WK = 0x20010604;  // e1-g1
inline constexpr Move CASTLE_MOVE_WQ = 0x20010204;  // e1-c1
inline constexpr Move CASTLE_MOVE_BK = 0x20077674;  // e8-g8
inline constexpr Move CASTLE_MOVE_BQ = 0x20077274;  // e8-c8

enum CastleRight : int { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8 };

// Score and depth constants.
inline constexpr int MATE_SCORE = 10000;
inline constexpr int SCORE_INFINITY = 20000;
inline constexpr int MATE_BOUND = 5000;  // beyond it a score is a mate or bitbase win
inline constexpr int DRAW_SCORE = 0;
// Score of the side to move when it is mated `ply` plies from the root: mate
// scores step by 100 per ply, so a nearer mate is always preferred.
constexpr int mated_score(int ply) { return 100 * ply - 9900; }
inline constexpr int DEPTH_UNIT = 8;
inline constexpr int MAX_PLY = 70;        // records in the search stack
inline constexpr int MAX_HISTORY = 1000;  // records in the history stack
inline constexpr int MAX_MOVES = 256;     // moves in one move list

// Bound types and probe results share one numbering.
enum : int {
  PROBE_MISS = 0, PROBE_AVOID_NULL = 1, PROBE_FOUND = 2,
  BOUND_EXACT = 3, BOUND_UPPER = 4, BOUND_LOWER = 5
};
enum NodeType : int { PV_NODE = 0, CUT_NODE = 1, ALL_NODE = 2 };
