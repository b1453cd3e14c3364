// Slider attack sets by multiply-and-shift lookup: the blockers on a
// slider's lines, masked and multiplied by a number chosen per square, index
// a table of attack sets filled at start-up from ray_attacks. One multiply
// and two loads per piece where the ray method scans four lines.
#pragma once
#include "board/bitboard.h"

struct SliderMagic {
  Bitboard mask;  // the squares whose men matter: the lines without their last square
  Bitboard magic;
  const Bitboard* table;
  int shift;  // 64 - squares in mask
};

struct SliderMagics {
  SliderMagic rook[64], bishop[64];
};
extern SliderMagics slider_magics;

inline Bitboard magic_lookup(const SliderMagic& m, Bitboard occupied) {
  return m.table[((occupied & m.mask) * m.magic) >> m.shift];
}
// The same sets as rook_attacks and bishop_attacks.
inline Bitboard rook_reach(Bitboard occupied, int from64) {
  return magic_lookup(slider_magics.rook[from64], occupied);
}
inline Bitboard bishop_reach(Bitboard occupied, int from64) {
  return magic_lookup(slider_magics.bishop[from64], occupied);
}
