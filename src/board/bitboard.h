// Square masks: one bit per square, bit rank * 8 + file (square_bit), beside
// the 0x88 board. The position keeps one per piece code; attack sets come
// from the tables below, so "who attacks this square" is a few ANDs instead
// of walks over the board.
#pragma once
#include <cstdint>

#include "board/attack_table.h"
#include "board/types.h"

using Bitboard = uint64_t;

// Bit counts and scans. The count is written out, not left to the builtin:
// without a popcnt target the builtin is a library call.
constexpr int bit_count(Bitboard b) {
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((b * 0x0101010101010101ULL) >> 56);
}
inline int low_index(Bitboard b) { return __builtin_ctzll(b); }   // b non-zero
inline int high_index(Bitboard b) { return 63 - __builtin_clzll(b); }  // b non-zero
inline Square low_square(Bitboard b) { return sq88(low_index(b)); }

// Whether the processor counts bits in one instruction: asked once at
// start-up, so that the hot counting loops can pick their copy without a
// guard on every call.
#if defined(__x86_64__) || defined(__i386__)
inline const bool cpu_has_popcnt = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}();
#else
inline constexpr bool cpu_has_popcnt = false;
#endif

// The bit of each 0x88 square, 0 off the board: one load where square_bit
// takes a few shifts, for make and unmake.
struct SquareBits {
  Bitboard bit[128];
};
constexpr SquareBits init_square_bits() {
  SquareBits t{};
  for (Square s = 0; s < 128; s++)
    if (on_board(s)) t.bit[s] = square_bit(s);
  return t;
}
inline constexpr SquareBits square_bits = init_square_bits();

// Squares one knight jump, one king step, or one pawn capture away. pawn[side][s]
// holds the squares a pawn of that side on s attacks; read the other way round,
// pawn[1 - side][s] holds the squares from which a pawn of `side` attacks s.
struct StepAttacks {
  Bitboard knight[64];
  Bitboard king[64];
  Bitboard pawn[2][64];
};

constexpr StepAttacks init_step_attacks() {
  StepAttacks t{};
  constexpr int jumps[8] = {18, -18, 14, -14, 33, -33, 31, -31};
  constexpr int steps[8] = {1, -1, 16, -16, 17, -17, 15, -15};
  constexpr int pawn_steps[2] = {15, 17};
  for (Square s = 0; s < 128; s++) {
    if (!on_board(s)) continue;
    const int i = sq64(s);
    for (int j : jumps)
      if (on_board(s + j)) t.knight[i] |= square_bit(s + j);
    for (int d : steps)
      if (on_board(s + d)) t.king[i] |= square_bit(s + d);
    for (int d : pawn_steps) {
      if (on_board(s + d)) t.pawn[WHITE][i] |= square_bit(s + d);
      if (on_board(s - d)) t.pawn[BLACK][i] |= square_bit(s - d);
    }
  }
  return t;
}

inline constexpr StepAttacks step_attacks = init_step_attacks();

// The squares a slider on `from` reaches along direction d (an index into
// LINE_DIRS), up to and including the first occupied square. Branch-free:
// a sentinel bit at the far corner of the scan stands in for "no man", and
// the ray beyond the corner is empty in every direction that scans toward it.
constexpr Bitboard ray_attacks(Bitboard occupied, int from64, int d) {
  const Bitboard ray = line_rays.ray[from64][d];
  const Bitboard hit = ray & occupied;
  const int first = LINE_DIRS[d] > 0 ? __builtin_ctzll(hit | (Bitboard(1) << 63))
                                     : 63 - __builtin_clzll(hit | 1);
  return ray ^ line_rays.ray[first][d];
}

// LINE_DIRS holds the straight directions at 0..3 and the diagonals at 4..7.
constexpr Bitboard rook_attacks(Bitboard occupied, int from64) {
  return ray_attacks(occupied, from64, 0) | ray_attacks(occupied, from64, 1) |
         ray_attacks(occupied, from64, 2) | ray_attacks(occupied, from64, 3);
}
constexpr Bitboard bishop_attacks(Bitboard occupied, int from64) {
  return ray_attacks(occupied, from64, 4) | ray_attacks(occupied, from64, 5) |
         ray_attacks(occupied, from64, 6) | ray_attacks(occupied, from64, 7);
}

// Squares strictly between two squares on one line; 0 when they share none.
struct BetweenMasks {
  Bitboard between[64][64];
};

constexpr BetweenMasks init_between_masks() {
  BetweenMasks t{};
  for (Square a = 0; a < 128; a++) {
    if (!on_board(a)) continue;
    for (int d : LINE_DIRS) {
      Bitboard passed = 0;
      for (Square s = a + d; on_board(s); s += d) {
        t.between[sq64(a)][sq64(s)] = passed;
        passed |= square_bit(s);
      }
    }
  }
  return t;
}

inline constexpr BetweenMasks between_masks = init_between_masks();
inline Bitboard squares_between(Square a, Square b) { return between_masks.between[sq64(a)][sq64(b)]; }

// A slider's reach on an empty board: the sliders that could attack a square
// at all, before any square between is looked at.
struct OpenReach {
  Bitboard straight[64];
  Bitboard diagonal[64];
};

constexpr OpenReach init_open_reach() {
  OpenReach t{};
  for (int i = 0; i < 64; i++) {
    t.straight[i] = rook_attacks(0, i);
    t.diagonal[i] = bishop_attacks(0, i);
  }
  return t;
}

inline constexpr OpenReach open_reach = init_open_reach();

// Whether one of `sliders` (all standing on lines through square i) reaches
// i over empty squares of `occupied`.
inline bool any_slider_reaches(Bitboard sliders, int i, Bitboard occupied) {
  for (; sliders; sliders &= sliders - 1)
    if (!(between_masks.between[low_index(sliders)][i] & occupied)) return true;
  return false;
}
