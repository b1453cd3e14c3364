// Every weight of the evaluation: the numbers its terms add, as named tables
// a personality file may give (a name, then its values), with a middlegame
// and an endgame value each, blended by the piece material left. The default
// record holds the engine's own values; with no weight given, the evaluation
// reads that record alone and scores exactly as with fixed constants.
//
// Square tables are written as a board is drawn, rank 8 first, files a to h,
// from White's view (Black reads them at the mirrored square).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
#include "board/types.h"

struct EvalWeights {
  // ---- piece values and square tables (the running pcsq sums) ----
  // Filled from the board's own tables by default_weights().
  int piece_value[5];  // queen, rook, bishop, knight, pawn
  int queen_pst[64], rook_pst[64], bishop_pst[64], knight_pst[64], pawn_pst[64];

  // ---- material rules ----
  int bishop_pair[3] = {50, 70, 80};  // against a bishop, a knight, neither
  // In halves of the exchange bonus: a rook's worth up, a minor's worth up,
  // two more minors, two points up, a queen against none.
  int exchange_rules[5] = {8, 4, 3, 2, 3};
  int lone_king[2] = {500, 10};  // base, per step of king distance
  // In eighths of the scale kept: no pawns and a small edge, with two bishops
  // against a knight, otherwise; one pawn and a minor (or two knights) against
  // as much, against more; opposite bishops alone, with more pieces.
  int endgame_scales[6] = {4, 1, 2, 1, 4, 6};
  int king_end_pst[64] = {
      -30, -20, -10, 0,  0,  -10, -20, -30,
      -20, -10, 0,   10, 10, 0,   -10, -20,
      -10, 0,   10,  20, 20, 10,  0,   -10,
      0,   10,  20,  30, 30, 20,  10,  0,
      0,   10,  20,  30, 30, 20,  10,  0,
      -10, 0,   10,  20, 20, 10,  0,   -10,
      -20, -10, 0,   10, 10, 0,   -10, -20,
      -30, -20, -10, 0,  0,  -10, -20, -30,
  };
  // Driving the bare king to a corner the bishop controls: 0 in a8/h1, 70 in a1/h8.
  int kbnk_table[64] = {
      0,  10, 20, 30, 40, 50, 60, 70,
      10, 20, 30, 40, 50, 60, 70, 60,
      20, 30, 40, 50, 60, 70, 60, 50,
      30, 40, 50, 60, 70, 60, 50, 40,
      40, 50, 60, 70, 60, 50, 40, 30,
      50, 60, 70, 60, 50, 40, 30, 20,
      60, 70, 60, 50, 40, 30, 20, 10,
      70, 60, 50, 40, 30, 20, 10, 0,
  };

  // ---- patterns, development, side to move ----
  int trapped_bishop[2] = {120, 80};  // the retreat pawn also there, not
  int trapped_knight[1] = {120};
  int rook_shut_in[1] = {70};
  int bishop_on_rim[1] = {50};
  int knight_in_corner[1] = {50};
  int blocked_centre_pawn[1] = {20};
  int early_queen[1] = {20};
  int castle_path[2] = {20, 10};  // short, long
  int side_to_move[2] = {10, 10};  // to move with a piece, the enemy king in danger
  int hanging_pieces[2] = {80, 160};  // two, three or more

  // ---- pawns ----
  int doubled_pawn[8] = {8, 8, 8, 10, 10, 8, 8, 8};  // by file
  int isolated_pawn[8] = {16, 16, 16, 20, 20, 16, 16, 16};
  int backward_pawn[8] = {10, 10, 12, 16, 16, 12, 10, 10};
  int passed_pawn[8] = {0, 10, 18, 30, 60, 110, 150, 0};  // by rank from the own side
  int candidate_pawn[8] = {0, 5, 9, 15, 30, 55, 75, 0};
  // In 64ths of the rank's passed_pawn: stop square defended by a pawn, more
  // pawn defenders than attackers, stop square blocked (subtracted).
  int passed_pawn_support[3] = {32, 16, 32};
  // In 192nds of the rank's passed_pawn, times the enemy king's file
  // distance and the own king's nearness (9 - distance): against at most 8
  // points of pieces, then against more.
  int passed_pawn_kings[4] = {24, 16, 16, 12};
  int pawn_race[1] = {600};
  int more_pawns[1] = {100};
  int king_centre[8] = {0, 20, 60, 100, 140, 140, 140, 140};  // by the kings' distance difference

  // ---- pieces ----
  int knight_mobility[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};  // by free squares
  int knight_safe_mobility[9] = {0, 2, 4, 6, 8, 10, 12, 14, 16};  // by squares no pawn attacks
  int bishop_mobility[14] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26};
  int bishop_safe_mobility[14] = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39};
  int rook_mobility[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  int rook_safe_mobility[15] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
  int queen_mobility[28] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int queen_safe_mobility[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
  // A minor or rook with no safe square, or one, by its rank from its side;
  // a queen with none, one, two.
  int no_safe_square[8] = {5, 10, 15, 20, 25, 30, 35, 40};
  int one_safe_square[8] = {2, 5, 7, 10, 12, 15, 17, 20};
  int queen_no_safe_square[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  int queen_one_safe_square[8] = {5, 10, 15, 20, 25, 30, 35, 40};
  int queen_two_safe_squares[8] = {2, 5, 7, 10, 12, 15, 17, 20};
  int knight_outpost[64] = {
      0, 0, 0,  0,  0,  0,  0, 0,
      0, 0, 0,  0,  0,  0,  0, 0,
      0, 0, 10, 15, 15, 10, 0, 0,
      0, 0, 10, 15, 15, 10, 0, 0,
      0, 0, 10, 15, 15, 10, 0, 0,
      0, 0, 0,  0,  0,  0,  0, 0,
      0, 0, 0,  0,  0,  0,  0, 0,
      0, 0, 0,  0,  0,  0,  0, 0,
  };
  int bishop_outpost[64] = {
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 5, 7, 7, 5, 0, 0,
      0, 0, 5, 7, 7, 5, 0, 0,
      0, 0, 5, 7, 7, 5, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0,
  };
  int tropism[8] = {0, 10, 10, 10, 5, 0, 0, 0};  // by king distance
  int file_tropism[8] = {20, 15, 10, 5, 0, 0, 0, 0};  // a rook's open file by file distance
  int pin[1] = {20};
  int rook_on_7th[18] = {0, 0, 30, 20, 70, 100, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200};
  int open_file[13] = {0, 10, 20, 30, 50, 60, 70, 90, 100, 110, 130, 140, 150};
  int rook_endgame_rank[1] = {20};
  int rook_behind_passer[1] = {20};

  // ---- king safety ----
  // Units of a square next to the king: attacked without the queen, queen
  // alone, queen and others; each then with only the king defending it.
  int king_attack_units[6] = {1, 2, 2, 3, 3, 5};
  int king_attack[80] = {
      0,   1,   4,   9,   16,  25,  36,  49,  64,  81,  100, 121, 144, 169, 196, 225,
      256, 289, 324, 354, 384, 414, 444, 474, 504, 534, 564, 594, 624, 624, 624, 624,
      624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624,
      624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624,
      624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624, 624,
  };
  // Percent of the units and tropism kept: the queen alone attacks or the
  // attacker has less than 15 points of pieces; less than 20; no rook or
  // minor among the attackers.
  int king_attack_kept[3] = {50, 80, 75};
  int king_file[8] = {1, 0, 2, 3, 3, 2, 0, 1};
  int king_rank[8] = {0, 1, 2, 3, 3, 3, 3, 3};
  int shelter_holes[8] = {0, 1, 3, 5, 2, 5, 5, 6};
  // Shelter units of the wing's pawns: bishop file on the 2nd, 3rd or 4th
  // rank; knight file on the 2nd, 3rd, 4th; rook file on the 2nd, 3rd, 4th.
  int shelter_pawns[8] = {2, 1, 4, 2, 1, 3, 2, 1};
  // Without the knight-file pawn: no bishop-file pawn on the 2nd, none on
  // the 3rd, an enemy man on the rook or bishop file's 3rd (each taken off);
  // a fianchetto bishop (added).
  int fianchetto[4] = {1, 2, 2, 1};
  int shelter_unit[1] = {7};
  int pawn_storm[1] = {5};
  int king_open_file[2] = {20, 10};  // its own file, each file beside it
  int king_mid_pst[64] = {
      -80, -80, -80, -80, -80, -80, -80, -80,
      -80, -80, -80, -80, -80, -80, -80, -80,
      -80, -80, -80, -80, -80, -80, -80, -80,
      -80, -80, -80, -80, -80, -80, -80, -80,
      -60, -60, -60, -60, -60, -60, -60, -60,
      -40, -40, -40, -40, -40, -40, -40, -40,
      -20, -20, -25, -30, -30, -25, -20, -20,
      -10, 0,   -10, -20, -20, -10, 0,   -10,
  };
};

// Today's values.
const EvalWeights& default_weights();

// A square table's entry for a White man on s (Black reads at s ^ 0x70).
constexpr int square_weight(const int (&table)[64], Square s) { return table[(7 - rank_of(s)) * 8 + file_of(s)]; }

// One named table: its place in the record, its length, the range a file
// may give, how many values the writer puts on a line.
struct WeightTable {
  const char* name;
  size_t offset;  // in ints from the start of the record
  int count;
  int min, max;
  int per_line;
};

// Every table, in the order files are written.
const std::vector<WeightTable>& weight_tables();
// The table of a name, exact and case-sensitive; null for any other word.
const WeightTable* find_weight_table(std::string_view name);

inline int* weight_values(EvalWeights& w, const WeightTable& t) { return reinterpret_cast<int*>(&w) + t.offset; }
inline const int* weight_values(const EvalWeights& w, const WeightTable& t) {
  return reinterpret_cast<const int*>(&w) + t.offset;
}

// The weights a personality gives: a middlegame and an endgame record.
struct WeightSet {
  WeightSet();  // today's values in both phases
  EvalWeights phase[2];  // [0] middlegame, [1] endgame
};
enum : int { WEIGHTS_MG = 0, WEIGHTS_EG = 1 };

// Reads one table of a personality file: words[i] names a table (plain: both
// phases; with _mg or _eg: one), its values follow. On success sets it in
// `set`, moves i to the last value and returns true; a value missing, out of
// range or not a number leaves the table as it was, with a message, and i
// on the name. False with nothing said when words[i] names no table.
bool read_weight_table(const char* who, char* const* words, size_t& i, WeightSet& set, std::string& messages);

// The lines of a personality file that give every table of `set` differing
// from today's values (both phases the same: the plain name; else _mg, _eg).
std::string weights_text(const WeightSet& set);

// ---- the weights the evaluation reads ----

// The set in force and what the evaluation reads from it: one record for all
// material when the phases agree (the usual case), else one blended record
// per two points of piece material left.
// Between searches only: a search reads them without a lock.
const WeightSet& current_weights();
// Makes `set` the one in force: also rebuilds the piece-square table of the
// running sums (positions set up before recount them: Position::recount_pcsq,
// as a search root does) and empties the evaluation caches.
void install_weights(const WeightSet& set);

inline constexpr int WEIGHT_BUCKETS = 32;  // piece material 0, 2, .., 62 and more
struct ActiveWeights {
  const EvalWeights* single;  // the one record when the phases agree, else null
  const EvalWeights* by_material[WEIGHT_BUCKETS];
  bool blended;
  bool blended_pcsq;  // endgame piece values or square tables of their own
  // A key word per bucket, mixed into the pawn hash key when the structure
  // weights depend on material.
  uint64_t pawn_key[WEIGHT_BUCKETS];
};
extern ActiveWeights active_weights;

inline int weight_bucket(int both_sides_material) {
  const unsigned m = unsigned(both_sides_material);  // never negative
  return m >= 2 * (WEIGHT_BUCKETS - 1) ? WEIGHT_BUCKETS - 1 : int(m / 2);
}
inline const EvalWeights& weights_for_material(int both_sides_material) {
  if (const EvalWeights* one = active_weights.single) [[likely]]
    return *one;
  return *active_weights.by_material[weight_bucket(both_sides_material)];
}

// What a side's running pcsq sum lacks of the blend toward the endgame
// piece values and square tables, for the material left (blended_pcsq only).
inline int pcsq_endgame_shift(const Position& s, int side) {
  const unsigned m = unsigned(s.piece_material[WHITE] + s.piece_material[BLACK]);
  return pcsq_endgame_delta(s.pcsq_score[side]) * int(62 - (m < 62 ? m : 62)) / 62;
}
// The pawn hash key word of the position's bucket (blended only).
inline uint64_t pawn_bucket_key(const Position& s) {
  return active_weights.pawn_key[weight_bucket(s.piece_material[WHITE] + s.piece_material[BLACK])];
}

// ---- for tuners: every value as one flat list ----
// Index k < weight_count() / 2 is the middlegame value of entry k of the
// tables in order; k + weight_count() / 2 the endgame value of the same.
int weight_count();
std::string weight_name(int index);  // e.g. "knight_mobility_mg[3]"
int weight_index(std::string_view name);  // -1 for none
int weight_value(const WeightSet& set, int index);
void set_weight_value(WeightSet& set, int index, int value);  // kept in the table's range
// Writes a personality file (or appends to it) with the weights of `set`
// that differ from today's; false with a message when it cannot be written.
bool write_weights_file(const char* path, const WeightSet& set, std::string& messages, bool append = false);
