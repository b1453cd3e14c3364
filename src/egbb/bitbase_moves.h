// Legal moves on a bitbase position, for the generator and the verifier.
#pragma once
#include <type_traits>

#include "egbb/bitbase_index.h"

namespace egbb {

// One successor: the position after the move, with the other side to move.
// `ep_square` is the square a pawn passed over in a double step when an enemy
// pawn stands beside it, so that an en-passant capture may follow (-1 when
// not).
struct Successor {
  Position pos;
  bool changes_material;  // capture or promotion: the position left the ending
  int ep_square;
};

// Calls f(const Successor&) for every legal move of the side to move; when f
// returns a bool, false stops the walk.
template <class F>
void for_each_move(const Position& p, F&& f);

// The en-passant capture onto `ep_square` by the side to move of `p`, if one
// is legal; false when none is.  `out` gets the position after it.
bool ep_capture(const Position& p, int ep_square, Position& out);

namespace detail {
inline constexpr int KING_STEPS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                         {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
inline constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1},
                                           {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
inline int occupant(const Position& p, int sq) {
  for (int i = 0; i < p.men; i++)
    if (p.sq[i] == sq) return i;
  return -1;
}
// The position after man `slot` goes to `to`, capturing what stands there.
inline Position moved(const Position& p, int slot, int to, int victim, int promotion) {
  Position q = p;
  q.stm = 1 - p.stm;
  q.sq[slot] = uint8_t(to);
  if (promotion) q.piece[slot] = uint8_t(promotion);
  if (victim < 0) return q;
  Position r = q;
  int n = 0;
  for (int i = 0; i < MAX_MEN; i++) {
    r.piece[i] = r.sq[i] = 0;
    if (i < q.men && i != victim) {
      r.piece[n] = q.piece[i];
      r.sq[n] = q.sq[i];
      n++;
    }
  }
  r.men = n;
  return r;
}
// Calls f(to, occupant of `to` or -1) for every square a king, queen, rook,
// bishop or knight (`kind`) on `from` reaches: a slider's ray stops on the
// first occupied square, which it still passes to f.
template <class F>
void for_each_reach(const Position& p, int kind, int from, F&& f) {
  int ff = from & 7, fr = from >> 3;
  if (kind == 1 || kind == 5) {
    const int(*steps)[2] = kind == 1 ? KING_STEPS : KNIGHT_STEPS;
    for (int d = 0; d < 8; d++) {
      int tf = ff + steps[d][0], tr = fr + steps[d][1];
      if (tf < 0 || tf > 7 || tr < 0 || tr > 7) continue;
      int to = tr * 8 + tf;
      f(to, occupant(p, to));
    }
    return;
  }
  int first = kind == 4 ? 4 : 0, end = kind == 3 ? 4 : 8;
  for (int d = first; d < end; d++) {
    int tf = ff, tr = fr;
    for (;;) {
      tf += KING_STEPS[d][0];
      tr += KING_STEPS[d][1];
      if (tf < 0 || tf > 7 || tr < 0 || tr > 7) break;
      int to = tr * 8 + tf;
      int v = occupant(p, to);
      f(to, v);
      if (v >= 0) break;
    }
  }
}
// Whether a pawn of the side not `side` stands on the rank of `sq`, on a file
// next to it: after a double step onto `sq` it could take en passant.
inline bool enemy_pawn_beside(const Position& p, int side, int sq) {
  for (int i = 0; i < p.men; i++) {
    int o = p.sq[i];
    if (p.piece[i] == (side == 0 ? B_PAWN : W_PAWN) && (o >> 3) == (sq >> 3) &&
        (((o & 7) - (sq & 7)) == 1 || ((o & 7) - (sq & 7)) == -1))
      return true;
  }
  return false;
}
}  // namespace detail

template <class F>
void for_each_move(const Position& p, F&& f) {
  using namespace detail;
  const int side = p.stm;
  bool stopped = false;
  auto emit = [&](int slot, int to, int victim, int promotion, int ep_square) {
    if (stopped) return;
    Position q = moved(p, slot, to, victim, promotion);
    if (in_check(q, side)) return;
    const Successor s{q, victim >= 0 || promotion != 0, ep_square};
    if constexpr (std::is_same_v<decltype(f(s)), bool>) {
      stopped = !f(s);
    } else {
      f(s);
    }
  };
  for (int slot = 0; slot < p.men && !stopped; slot++) {
    int pc = p.piece[slot];
    if (colour_of(pc) != side) continue;
    int from = p.sq[slot];
    int ff = from & 7, fr = from >> 3;
    int kind = kind_of(pc);
    if (kind == 6) {
      int dir = side == 0 ? 1 : -1;
      int last = side == 0 ? 7 : 0;
      int r = fr + dir;
      auto pawn_to = [&](int to, int victim) {
        if ((to >> 3) == last) {
          for (int k = 2; k <= 5; k++) emit(slot, to, victim, side == 0 ? k : k + 6, -1);
        } else {
          emit(slot, to, victim, 0, -1);
        }
      };
      int ahead = r * 8 + ff;
      if (occupant(p, ahead) < 0) {
        pawn_to(ahead, -1);
        int start = side == 0 ? 1 : 6;
        int two = (r + dir) * 8 + ff;
        if (fr == start && occupant(p, two) < 0) {
          emit(slot, two, -1, 0, enemy_pawn_beside(p, side, two) ? ahead : -1);
        }
      }
      for (int df = -1; df <= 1; df += 2) {
        int tf = ff + df;
        if (tf < 0 || tf > 7) continue;
        int to = r * 8 + tf;
        int v = occupant(p, to);
        if (v >= 0 && colour_of(p.piece[v]) != side && kind_of(p.piece[v]) != 1) pawn_to(to, v);
      }
      continue;
    }
    for_each_reach(p, kind, from, [&](int to, int v) {
      if (v >= 0 && (colour_of(p.piece[v]) == side || kind_of(p.piece[v]) == 1)) return;
      emit(slot, to, v, 0, -1);
    });
  }
}

inline bool ep_capture(const Position& p, int ep_square, Position& out) {
  using namespace detail;
  const int side = p.stm;
  int dir = side == 0 ? 8 : -8;
  int victim = occupant(p, ep_square - dir);
  if (victim < 0) return false;
  for (int slot = 0; slot < p.men; slot++) {
    if (p.piece[slot] != (side == 0 ? W_PAWN : B_PAWN)) continue;
    int from = p.sq[slot];
    if ((from >> 3) != ((ep_square - dir) >> 3)) continue;
    int df = (ep_square & 7) - (from & 7);
    if (df != 1 && df != -1) continue;
    Position q = moved(p, slot, ep_square, victim, 0);
    if (in_check(q, side)) continue;
    out = q;
    return true;
  }
  return false;
}

}  // namespace egbb
