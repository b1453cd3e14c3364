#include "board/pcsq.h"

void set_pcsq(const int value[5], const int* const square[5]) {
  // Codes of the five kinds in the order given, White's first.
  constexpr int white[5] = {WQUEEN, WROOK, WBISHOP, WKNIGHT, WPAWN};
  PcsqTable t{};
  for (int k = 0; k < 5; k++)
    for (Square s = 0; s < 128; s++) {
      t.entry[white[k]][s] = t.entry[white[k] + 6][s] = value[k];
      if (!on_board(s)) continue;
      const Square m = s ^ 0x70;
      t.entry[white[k]][s] += square[k][(7 - rank_of(s)) * 8 + file_of(s)];
      t.entry[white[k] + 6][s] += square[k][(7 - rank_of(m)) * 8 + file_of(m)];
    }
  pcsq = t;
}
