#include "board/pcsq.h"

#include <initializer_list>

bool set_pcsq(const int value[5], const int* const square[5], const int* eg_value, const int* const* eg_square) {
  // Codes of the five kinds in the order given, White's first.
  constexpr int white[5] = {WQUEEN, WROOK, WBISHOP, WKNIGHT, WPAWN};
  PcsqTable t{};
  bool differs = false;
  for (int k = 0; k < 5; k++)
    for (Square s = 0; s < 128; s++) {
      // What a man of kind k on s is worth, by the tables of one phase.
      auto worth = [&](const int* values, const int* const* squares, Square at) {
        return values[k] + (on_board(s) ? squares[k][(7 - rank_of(at)) * 8 + file_of(at)] : 0);
      };
      for (const int code : {white[k], white[k] + 6}) {
        const Square at = code == white[k] ? s : s ^ 0x70;  // Black reads the mirrored square
        const int mg = worth(value, square, at);
        const int delta = eg_value ? worth(eg_value, eg_square, at) - mg : 0;
        differs |= delta != 0 && on_board(s);
        t.entry[code][s] = pcsq_pack(mg, delta);
      }
    }
  pcsq = t;
  return differs;
}
