// The evaluation's fixed constants: thresholds, table sizes and counts that
// shape its terms. The numbers the terms add are weights (eval_weights.h).
#pragma once
#include <cstdint>

#include "board/types.h"

namespace evalt {

// ---- material (material.cpp) ----
inline constexpr int ENDGAME_MATERIAL = 28;  // both sides' piece material summed
inline constexpr int LONE_KING_MIN_MATERIAL = 5;
inline constexpr int FULL_SCALE = 8;

// ---- lazy cut (evaluate.cpp) ----
inline constexpr int LAZY_CAPTURE_MARGIN = 300;

// ---- pawns (pawns.cpp) ----
inline constexpr int RACE_NONE = 7;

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
inline constexpr int ROOK_7TH_MAX = 17;   // last entry of the seventh-rank table
inline constexpr int OPEN_FILE_MAX = 12;  // last entry of the open-file table
inline constexpr int SEVENTH_ROOK_COUNT = 2;
inline constexpr int SEVENTH_QUEEN_COUNT = 3;

// ---- king safety (king_safety.cpp) ----
inline constexpr int KING_ATTACK_MAX = 79;  // last entry of the king-attack table
inline constexpr int KING_DANGER_UNITS = 8;  // more than this sets the danger flag

}  // namespace evalt
