// The position: board, piece lists, keys and the history of the moves made,
// with everything that reads or changes them (attacks, generators,
// make/unmake, exchange evaluation). The game board, the book, the SAN reader
// and the bitbase code use it alone; each search thread's record holds one.
#pragma once
#include <cstdint>
#include <string>

#include "board/attack_table.h"
#include "board/pcsq.h"
#include "board/types.h"

struct PieceNode {
  int square = 0;
  PieceNode* prev = nullptr;
  PieceNode* next = nullptr;
};

// What a made move changed, and the check status it gives.
struct HistoryEntry {
  Move move;
  int castle;
  int epsquare;
  int fifty;
  int checks;        // 1: moved man checks; +2: another man checks (discovered, castling rook, ep line)
  int check_square;  // square of that other checking man, 0 when none
  uint32_t hash_low, hash_high;
  uint32_t pawn_hash_low, pawn_hash_high;
  uint64_t hash_key() const { return (uint64_t(hash_high) << 32) | hash_low; }
  uint64_t pawn_hash_key() const { return (uint64_t(pawn_hash_high) << 32) | pawn_hash_low; }
};

// A move list its owner keeps. Generators write at the pointer they are
// given and return how many moves they wrote, so a caller that wants a list
// declares one; the search's picker hands its node's list instead.
struct MoveList {
  Move moves[MAX_MOVES];
  int count = 0;
};

extern const uint64_t piece_key[14][64];
extern const uint64_t ep_key[8];
extern const uint64_t castle_key[16];

// One castling right's men: where the king and its rook stand and where each
// lands (king on the g- or c-file, rook beside it on the f- or d-file).
// Fixed for a game by its set-up, so any Chess960 start castles the same way
// as the standard one; the rights are indexed as their bits (CASTLE_WK = 1 << 0,
// CASTLE_WQ = 1 << 1, ...).
struct CastleRule {
  Square king_from, king_to, rook_from, rook_to;
  Square rook_via;          // where the rook's list node is once the king's has moved
  Move move;                // the king's move, flagged MOVE_CASTLE
  uint64_t must_be_empty;   // every square either man crosses or lands on, their own left out
  uint64_t king_path;       // the squares the king crosses or lands on, its own left out
  uint64_t king_bits;       // king's from and to as XOR masks (0 when it stays)
  uint64_t rook_bits;
  uint64_t piece_keys;      // both men's key change
};

// A castling move's right: its colour, and the wing by the king's target file.
constexpr int castle_right_index(Move m) {
  return (piece_color[move_piece(m)] << 1) | (file_of(move_to(m)) == 2 ? 1 : 0);
}

class Position {
 public:
  Position();
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;

  int player = 0;
  int opponent = 1;
  int castle = 0;
  int epsquare = 0;
  int fifty = 0;
  int board_store[48 + 128 + 48];  // guard bands of EDGE around the 0x88 board
  int* board;                      // points at a1 inside board_store
  PieceNode* square_node[128];
  PieceNode* plist[15];
  int hply = 0;
  PcsqScore pcsq_score[2] = {0, 0};  // each side's material and squares, as the table packs them
  int pawn_count[2] = {0, 0};
  int piece_material[2] = {0, 0};
  int man_count[15] = {};
  int all_man_count = 0;
  uint64_t hash_key = 0;
  uint64_t pawn_hash_key = 0;
  // One bit per non-empty on-board square (square_bit), kept by make/unmake:
  // the first man along a line is then a mask and a bit scan away.
  uint64_t occupied = 0;
  // The same per piece code (an EDGE mark on the board has one too), and per
  // side: the men that attack a square are then a few masks ANDed.
  uint64_t piece_masks[16] = {};
  uint64_t side_masks[2] = {0, 0};
  // Castling as the set-up gave it: each right's men and paths, the rights
  // that survive a move from or to each square (the king's square takes both
  // of its side, a rook's square its own), and the key of each set of rights.
  // The standard start's rules give the standard keys: a rook elsewhere adds
  // a constant of its own to each right it holds, so that the same men with
  // rights for other rooks never share a key.
  CastleRule castle_rules[4];
  uint64_t castle_keys[16];
  uint8_t castle_keep[128];
  bool shredder_castling = false;  // the set-up named rights by files (HAha): written back so
  HistoryEntry hstack[MAX_HISTORY];
  PieceNode nodes[128];  // one node per square index, exchanged as men move

  // The head of the king's list, read off the king's mask: one load.
  Square king_square(int side) const { return sq88(__builtin_ctzll(piece_masks[WKING + 6 * side])); }
  // The first non-empty square beyond `from` along a line step, -1 when the
  // line runs empty to the edge; and whether every square strictly between
  // `from` and `to` (on that line) is empty.
  Square first_along(Square from, int step) const {
    return first_on_line(occupied, from, line_rays.dir_index[17 + step]);
  }
  bool path_clear(Square from, Square to, int step) const {
    const Square s = first_along(from, step);
    return s < 0 || (step > 0 ? s >= to : s <= to);
  }
  bool in_check() const { return hply > 0 && hstack[hply - 1].checks != 0; }

  // ---- set-up and text ----
  void init_position();
  // pcsq_score summed anew, after the piece-square table has changed.
  void recount_pcsq();
  // false, leaving the position unchanged, without exactly one king per side,
  // with more men than promotions allow, or with a castling field that the
  // men do not fit; `error`, when given, then says what was wrong.
  bool set_fen(const char* text, std::string* error = nullptr);
  // The position as FEN; castling in the form the set-up used (X-FEN
  // unless it named rooks by files).
  std::string fen_text() const;
  // The castling rules from the kings' and the rights' rooks' squares (-1
  // where a right is absent); the standard rules with none given.
  void set_castle_rules(const Square king[2], const Square rook[4]);
  void set_standard_castle_rules();
  // The castling move whose rook stands on `rook` for the side to move (the
  // king taking its own rook, as Chess960 notation writes it), 0 when no
  // right belongs to that rook.
  Move castle_move_by_rook(Square rook) const;
  // The castling move that O-O or O-O-O names for the side to move while it
  // holds that right (not tested for legality), else 0.
  Move castle_by_name(const char* text) const;
  // Whether the squares a castling of the side to move needs are empty and
  // not attacked (the king's own square aside: the caller tests the check).
  // The attacks are tested with both men lifted off: a rook that shields the
  // king's target from an enemy slider on the rank shields nothing once it
  // has moved. (A line the king itself blocks would check it where it stands.)
  bool castle_path_open(const CastleRule& r) const {
    if (occupied & r.must_be_empty) return false;
    const uint64_t men = occupied & ~(square_bit(r.king_from) | square_bit(r.rook_from));
    for (uint64_t path = r.king_path; path; path &= path - 1)
      if (attacked_through(opponent, sq88(__builtin_ctzll(path)), men)) return false;
    return true;
  }
  void set_start_position();
  void mirror();
  std::string board_text() const;  // the diagram that `d` prints, rank 8 first
  // A typed move (from, to, promotion kind) into the legal move it names; 0
  // when it names none.
  int match_move(Move& move);

  // ---- attacks, generators, make/unmake, SEE ----
  // Game moves may fill hstack up to this many records; the rest is the room
  // the deepest search line needs.
  static constexpr int MAX_GAME_PLIES = MAX_HISTORY - MAX_PLY;
  int history_room() const { return MAX_HISTORY - hply; }

  // A man put on the board goes directly after the head of its list (or
  // becomes the head of an empty list); the head stays the man found first.
  void link_node(int code, PieceNode* node) {
    PieceNode* head = plist[code];
    if (!head) {
      node->prev = node->next = nullptr;
      plist[code] = node;
      return;
    }
    node->prev = head;
    node->next = head->next;
    if (head->next) head->next->prev = node;
    head->next = node;
  }
  void unlink_node(int code, PieceNode* node) {
    if (node->prev) node->prev->next = node->next;
    else plist[code] = node->next;
    if (node->next) node->next->prev = node->prev;
  }

  int attacked(int side, Square s) const;
  // The same with the squares of `occupancy` as the men that block lines.
  int attacked_through(int side, Square s, uint64_t occupancy) const;
  // After do_move: attacked(player, king_square(opponent)), the test that the
  // mover left its king in check. was_in_check tells whether that king was
  // attacked before the move (in_check() there, or the full test).
  int mover_king_attacked(bool was_in_check) const;
  // The men of `side` that alone stand between its king and an enemy slider
  // on that line.
  uint64_t pinned_men(int side) const;
  // Those and the king itself: a move that is not en passant, by a man not
  // among them, cannot expose a king that is not in check.
  uint64_t king_exposers(int side) const { return pinned_men(side) | square_bit(king_square(side)); }
  static bool may_expose_king(Move m, uint64_t exposers) {
    return (m & MOVE_EP) || ((exposers >> sq64(move_from(m))) & 1);
  }
  int line_blocked(Square a, Square b) const;
  int pinned_direction(Square s, int side) const;

  // Each generator writes its moves from `out` on and returns how many.
  int gen_captures(Move* out) const;
  int gen_noncaptures(Move* out) const;
  int gen_all(Move* out) const;  // captures, then the rest
  int gen_checks(Move* out) const;
  int gen_evasions(Move* out) const;
  // Whether a move of the side to move keeps its king out of check: the
  // move is made, tested and taken back.
  bool leaves_king_safe(Move m);
  // The legal moves (captures first) into list, and how many there are;
  // with `wanted`, only those it accepts, and only they are made and tested.
  // Without history room to try a move, the pseudo-legal ones are kept.
  template <class Wanted>
  int gen_legal_moves(MoveList& list, Wanted wanted) {
    const int n = gen_all(list.moves);
    int kept = 0;
    for (int i = 0; i < n; i++) {
      const Move m = list.moves[i];
      if (wanted(m) && (hply >= MAX_HISTORY || leaves_king_safe(m))) list.moves[kept++] = m;
    }
    return list.count = kept;
  }
  int gen_legal_moves(MoveList& list) {
    return gen_legal_moves(list, [](Move) { return true; });
  }

  void do_move(const Move& move);
  void undo_move();
  // A perft leaf, inlined where the leaves are counted (board/make_move.h):
  // do_move for a move taken back before anything asks whether it gives
  // check (its record says no check, unexamined) or reads the history, and
  // its undo_move, handed the move and what make_leaf returned.
  struct LeafUndo {
    int castle, epsquare, fifty;
    uint64_t hash_key, pawn_hash_key;
  };
  inline LeafUndo make_leaf(Move move);
  inline void unmake_leaf(Move move, const LeafUndo& undo);
  int check_status(Move move, int& square) const;
  void copy_from(const Position& src);

  // Earlier occurrences of the position with the same side to move since the
  // last irreversible move, counted up to limit.
  int repetitions(int limit) const;
  bool is_draw() const;  // fifty moves or a repetition since the last irreversible move

  int is_pseudo_legal(Move move) const;
  int see(Move move) const;
  // see without the popcnt instruction, which see takes where the processor
  // has it: the same value, for the tests to compare.
  int see_portable(Move move) const;
  // An upper bound of see: the exchange never wins more than the man taken.
  int see_bound(Move move) const;

  // Recomputes every derived field from the board and compares; true when
  // all agree (list order aside). Asserted after each make/unmake in debug.
  bool validate() const;

 private:
  template <bool CHECKS, bool UNDO>
  inline void play(const Move& move);
  inline void make_ordinary(Move move);
  void make_rare(Move move);
  void make_castle(Move move);
  void unmake_castle(Move move);
  inline void unmake_last();
  inline void unmake_ordinary(Move move, unsigned us);
  inline void shift_node(Square from, Square to);
  void take_off_captured(Move move);
  void put_back_captured(Move move, unsigned them);
  void unmake_rare(Move move);
  inline void save_keys(HistoryEntry& h) const;
  inline void restore_keys(const HistoryEntry& h);
  int checks_after(Square f, Square t, int& square) const;
  int castle_checks(int& square) const;
  inline void place_castling_men(const CastleRule& c, int king, int rook);
  inline void lift_castling_men(const CastleRule& c, int king, int rook);
  int see_in_order(Move move) const;
  template <bool HW>
  int see_with(Move move) const;  // HW: bit counts by the popcnt instruction
  int see_popcnt(Move move) const;
};

// Text helpers for moves and squares (board/position_text.cpp).
Move parse_move_text(char* text);
void move_to_text(Move move, char* buffer);    // at least 9 bytes
void square_to_text(Square s, char* buffer);   // at least 3 bytes
void coordinate_text(Move move, char* out);     // e2e4, e7e8q: at least 6 bytes
std::string move_fields_text(Move move);  // the fields of the move word, for listings
// Coordinates with castling as the king taking its own rook, that rook's
// square read off the game's rules (at least 6 bytes).
void chess960_coordinate_text(const Position& rules, Move move, char* out);
void castle_san_text(Move move, char* out);  // O-O or O-O-O: at least 6 bytes

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
