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
