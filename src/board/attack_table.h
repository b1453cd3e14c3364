// The square-difference attack table: for a difference target - attacker,
// which kinds of piece attack along it on an empty board and the unit step
// that walks from the attacker towards the target. Built at compile time.
#pragma once

#include "board/types.h"

struct AttackEntry {
  int step;   // unit step along the line, 0 when the difference is on no line
  int flags;  // piece_mask bits of the kinds that attack along this difference
};

struct AttackTable {
  AttackEntry entry[257];  // difference + 128
};

constexpr AttackTable init_attack_table() {
  AttackTable t{};
  AttackEntry* at = t.entry + 128;
  at[15].flags |= 0x20;
  at[17].flags |= 0x20;
  at[-15].flags |= 0x40;
  at[-17].flags |= 0x40;
  constexpr int dirs[8] = {1, -1, 16, -16, 17, -17, 15, -15};
  constexpr int jumps[8] = {18, -18, 14, -14, 33, -33, 31, -31};
  for (int i = 0; i < 8; i++) {
    at[dirs[i]].flags |= 0x01;
    at[jumps[i]].flags |= 0x10;
    for (int j = 1; j <= 7; j++) {
      AttackEntry& e = at[dirs[i] * j];
      e.step = dirs[i];
      e.flags |= i < 4 ? (0x02 | 0x04) : (0x02 | 0x08);
    }
  }
  return t;
}

inline constexpr AttackTable attack_table_store = init_attack_table();
// Indexed by the raw square difference.
inline constexpr const AttackEntry* attack_table = attack_table_store.entry + 128;

// The eight line directions, straight ones first; the exchange evaluator
// takes the first men on the lines from a square in this order.
inline constexpr int LINE_DIRS[8] = {16, -16, 1, -1, 17, 15, -15, -17};

// For every square and direction, the squares beyond it up to the edge, one
// bit per square (square_bit). Masked with the occupancy, the nearest bit is
// the first man on that line: the lowest one for the four directions that
// count upwards, the highest for the others.
struct LineRays {
  uint64_t ray[64][8];
  int8_t dir_index[35];  // index into LINE_DIRS by 17 + step
};

constexpr LineRays init_line_rays() {
  LineRays r{};
  for (int d = 0; d < 8; d++) {
    r.dir_index[17 + LINE_DIRS[d]] = int8_t(d);
    for (Square s = 0; s < 128; s++) {
      if (!on_board(s)) continue;
      uint64_t bits = 0;
      for (Square q = s + LINE_DIRS[d]; on_board(q); q += LINE_DIRS[d]) bits |= square_bit(q);
      r.ray[sq64(s)][d] = bits;
    }
  }
  return r;
}

inline constexpr LineRays line_rays = init_line_rays();

// The first non-empty square beyond `from` in direction d (an index into
// LINE_DIRS), or -1 when the line runs to the edge empty.
constexpr Square first_on_line(uint64_t occupied, Square from, int d) {
  const uint64_t bits = line_rays.ray[sq64(from)][d] & occupied;
  if (!bits) return -1;
  return sq88(LINE_DIRS[d] > 0 ? __builtin_ctzll(bits) : 63 - __builtin_clzll(bits));
}
