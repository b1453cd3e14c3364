// Every evaluation tunable and table in one place.
// Square tables are written as a board is drawn, rank 8 first, files a to h,
// from White's view; read them with table_at() (Black reads at s ^ 0x70).
#pragma once
#include <cstdint>

#include "board/types.h"

namespace evalt {

constexpr int table_at(const int (&table)[64], Square s) {
  return table[(7 - rank_of(s)) * 8 + file_of(s)];
}

// ---- material (material.cpp) ----
inline constexpr int ENDGAME_MATERIAL = 28;  // both sides' piece material summed
inline constexpr int LONE_KING_MIN_MATERIAL = 5;
inline constexpr int LONE_KING_BASE = 500;
inline constexpr int LONE_KING_DISTANCE = 10;
inline constexpr int BISHOP_PAIR_VS_BISHOP = 50;
inline constexpr int BISHOP_PAIR_VS_KNIGHT = 70;
inline constexpr int BISHOP_PAIR_VS_NONE = 80;
inline constexpr int FULL_SCALE = 8;

inline constexpr int king_end_pst[64] = {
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
inline constexpr int kbnk_table[64] = {
    0,  10, 20, 30, 40, 50, 60, 70,
    10, 20, 30, 40, 50, 60, 70, 60,
    20, 30, 40, 50, 60, 70, 60, 50,
    30, 40, 50, 60, 70, 60, 50, 40,
    40, 50, 60, 70, 60, 50, 40, 30,
    50, 60, 70, 60, 50, 40, 30, 20,
    60, 70, 60, 50, 40, 30, 20, 10,
    70, 60, 50, 40, 30, 20, 10, 0,
};

// ---- patterns and development (evaluate.cpp) ----
inline constexpr int TRAPPED_BISHOP_BLOCKED = 120;  // the retreat pawn is also there
inline constexpr int TRAPPED_BISHOP = 80;
inline constexpr int TRAPPED_KNIGHT = 120;
inline constexpr int ROOK_SHUT_IN = 70;
inline constexpr int BISHOP_ON_RIM = 50;
inline constexpr int KNIGHT_IN_CORNER = 50;
inline constexpr int BLOCKED_CENTRE_PAWN = 20;
inline constexpr int EARLY_QUEEN = 20;
inline constexpr int CASTLE_PATH_SHORT = 20;
inline constexpr int CASTLE_PATH_LONG = 10;
inline constexpr int SIDE_TO_MOVE_BONUS = 10;
inline constexpr int ENEMY_KING_DANGER_BONUS = 10;
inline constexpr int TWO_HANGING_PENALTY = 80;
inline constexpr int THREE_HANGING_PENALTY = 160;
inline constexpr int LAZY_CAPTURE_MARGIN = 300;

// ---- pawns (pawns.cpp) ----
// Indexed [rank 0..7][file 0..7]; ranks 1 and 8 are zero.
struct RankFileTable {
  int v[8][8];
};
constexpr RankFileTable rank_file_table(const int (&files)[8]) {
  RankFileTable t{};
  for (int r = 1; r <= 6; r++)
    for (int f = 0; f < 8; f++) t.v[r][f] = files[f];
  return t;
}
inline constexpr int doubled_files[8] = {8, 8, 8, 10, 10, 8, 8, 8};
inline constexpr int isolated_files[8] = {16, 16, 16, 20, 20, 16, 16, 16};
inline constexpr int backward_files[8] = {10, 10, 12, 16, 16, 12, 10, 10};
inline constexpr RankFileTable doubled_penalty = rank_file_table(doubled_files);
inline constexpr RankFileTable isolated_penalty = rank_file_table(isolated_files);
inline constexpr RankFileTable backward_penalty = rank_file_table(backward_files);
// By rank 0..7 from the pawn's own side.
inline constexpr int passed_bonus[8] = {0, 10, 18, 30, 60, 110, 150, 0};
inline constexpr int king_centre_bonus[8] = {0, 20, 60, 100, 140, 140, 140, 140};
inline constexpr int PAWN_RACE_BONUS = 600;
inline constexpr int RACE_NONE = 7;
inline constexpr int MORE_PAWNS_BONUS = 100;

// Mean file (numbered 1 = a .. 8 = h) of the files in a mask; 0 for no file.
struct ByteTable {
  uint8_t v[256];
};
constexpr ByteTable make_pawn_centre_file() {
  ByteTable t{};
  for (int m = 1; m < 256; m++) {
    int sum = 0, n = 0;
    for (int f = 0; f < 8; f++)
      if (m & (1 << f)) sum += f + 1, n++;
    t.v[m] = uint8_t(sum / n);
  }
  return t;
}
inline constexpr ByteTable pawn_centre_file = make_pawn_centre_file();

// ---- pieces (piece_masks.cpp) ----
inline constexpr int outpost_table[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 10, 15, 15, 10, 0, 0,
    0, 0, 10, 15, 15, 10, 0, 0,
    0, 0, 10, 15, 15, 10, 0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
    0, 0, 0,  0,  0,  0,  0, 0,
};
inline constexpr int tropism_table[8] = {0, 10, 10, 10, 5, 0, 0, 0};
inline constexpr int file_tropism_table[8] = {20, 15, 10, 5, 0, 0, 0, 0};
inline constexpr int ROOK_7TH_MAX = 17;
inline constexpr int rook_7th_bonus[ROOK_7TH_MAX + 1] = {0,   0,   30,  20,  70,  100,
                                                         200, 200, 200, 200, 200, 200,
                                                         200, 200, 200, 200, 200, 200};
inline constexpr int OPEN_FILE_MAX = 12;
inline constexpr int open_file_bonus[OPEN_FILE_MAX + 1] = {0,  10,  20,  30,  50,  60, 70,
                                                           90, 100, 110, 130, 140, 150};
inline constexpr int PIN_PENALTY = 20;
inline constexpr int ROOK_ENDGAME_RANK_BONUS = 20;
inline constexpr int ROOK_BEHIND_PASSER = 20;
inline constexpr int SEVENTH_ROOK_COUNT = 2;
inline constexpr int SEVENTH_QUEEN_COUNT = 3;

// ---- king safety (king_safety.cpp) ----
inline constexpr int KING_ATTACK_MAX = 79;
struct KingAttackTable {
  int v[KING_ATTACK_MAX + 1];
};
constexpr KingAttackTable make_king_attack_table() {
  KingAttackTable t{};
  for (int u = 0; u <= KING_ATTACK_MAX; u++)
    t.v[u] = u <= 18 ? u * u : u <= 28 ? 324 + 30 * (u - 18) : 624;
  return t;
}
inline constexpr KingAttackTable king_attack_table = make_king_attack_table();
inline constexpr int king_file_table[8] = {1, 0, 2, 3, 3, 2, 0, 1};
inline constexpr int king_rank_table[8] = {0, 1, 2, 3, 3, 3, 3, 3};
inline constexpr int shelter_hole_table[8] = {0, 1, 3, 5, 2, 5, 5, 6};
inline constexpr int king_mid_pst[64] = {
    -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80,
    -80, -80, -80, -80, -80, -80, -80, -80,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -25, -30, -30, -25, -20, -20,
    -10, 0,   -10, -20, -20, -10, 0,   -10,
};
inline constexpr int SHELTER_UNIT = 7;
inline constexpr int STORM_UNIT = 5;
inline constexpr int KING_OPEN_FILE = 20;
inline constexpr int KING_OPEN_NEIGHBOUR = 10;
inline constexpr int KING_DANGER_UNITS = 8;  // more than this sets the danger flag

}  // namespace evalt
