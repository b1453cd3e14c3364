// The piece pass on piece masks: the terms of the byte-map pass (pieces.cpp)
// from attack sets and bit counts, for the usual material (masks_exact).
//
// Why the two agree: a map byte sums 64 per pawn, 16 per minor, 4 per rook or
// x-ray of a rook or queen, 2 per queen and 1 for the king, and every test
// reads bits of one kind and the cheaper ones. With at most two knights, two
// bishops, two rooks and one queen a side, each man adds to a square at most
// once and the low kinds stay below 16, so the only carry into another kind's
// bits is that of four minors on one square, into the pawn bits; the minors
// are counted bit-sliced to see it. Each test reads the enemy's sets as the
// byte-map pass would find them at that point (kinds run in the same order).
// No map is filled: king safety and the hanging count read the same sets.
#include "board/bitboard.h"
#include "board/slider_magics.h"
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/piece_terms.h"

using namespace evalt;

namespace {

// The bit count: the processor's instruction where it has one (HW), else
// the portable one of bitboard.h; the pass is built both ways.
template <bool HW>
inline int count(Bitboard b) {
  if constexpr (HW) return __builtin_popcountll(b);
  else return bit_count(b);
}

// What one side's men attack so far, kind by kind.
struct SideAttacks {
  // Minor count per square, bit-sliced: count bit 0, bit 1, bit 2 (the last
  // only for four minors).
  Bitboard minor1 = 0, minor2 = 0, minor4 = 0;
  Bitboard rook_level = 0;  // rooks, and x-rays of rooks and queens: the map's rook bits
  Bitboard queen = 0;       // the queen's own lines
  Bitboard all = 0;         // anything, the king included once it is entered
  Bitboard pawns = 0;

  void add_minor(Bitboard b) {
    const Bitboard carry1 = minor1 & b;
    minor1 ^= b;
    const Bitboard carry2 = minor2 & carry1;
    minor2 ^= carry1;
    minor4 |= carry2;
    all |= b;
  }
  Bitboard minors() const { return minor1 | minor2 | minor4; }
  // The map tests: pawn bits (a pawn or four minors), minor-or-less bits,
  // rook-or-less bits.
  Bitboard by_pawn() const { return pawns | minor4; }
  Bitboard by_minor_or_less() const { return pawns | minors(); }
  Bitboard by_rook_or_less() const { return pawns | minors() | rook_level; }
};

struct Pass {
  const Position& s;
  EvalScratch& x;
  EvalTerms& t;
  Bitboard occupied, empty;
  int king[2];  // square indices of the kings
  bool endgame;
  SideAttacks a[2];
};

// Rank from SIDE's side and outpost table entry of square index i.
template <int SIDE>
constexpr int rel_rank64(int i) {
  return SIDE == WHITE ? i >> 3 : 7 - (i >> 3);
}
template <int SIDE>
constexpr int outpost64(int i) {
  return outpost_table[SIDE == WHITE ? i ^ 56 : i];
}

template <int SIDE, bool HW>
void knights(Pass& P) {
  using S = SideCodes<SIDE>;
  const Position& s = P.s;
  const Bitboard unsafe = P.a[S::OTHER].by_pawn();
  const int8_t* tropism = tropism_pairs.v[P.king[S::OTHER]];
  int mobility = 0, score = 0, trop = 0;
  for (Bitboard b = s.piece_masks[S::KNIGHT]; b; b &= b - 1) {
    const int i = low_index(b);
    const Bitboard att = step_attacks.knight[i];
    const Bitboard moves = att & P.empty;
    const int safe = count<HW>(moves & ~unsafe);
    mobility += count<HW>(moves) + 2 * safe - low_safety_penalty(safe, rel_rank64<SIDE>(i));
    if (int v = outpost64<SIDE>(i)) score += outpost<SIDE>(P.x, i, v, (P.a[SIDE].by_pawn() >> i) & 1);
    trop += tropism[i];
    P.a[SIDE].add_minor(att);
  }
  P.t.mobility[SIDE] += mobility;
  P.t.score[SIDE] += score;
  P.t.tropism[SIDE] += trop;
}

// The first men a slider meets that are `targets`, and behind each the next
// man when it is one of `behind`: the pins and skewers of the byte-map pass.
template <bool DIAGONAL>
int pins(Bitboard occupied, int i, Bitboard att, Bitboard targets, Bitboard behind) {
  const Bitboard hit = att & targets;
  if (!hit) return 0;
  const Bitboard further = DIAGONAL ? bishop_reach(occupied ^ hit, i) : rook_reach(occupied ^ hit, i);
  return sparse_count(further & ~att & behind);
}

// The empty squares behind the own men in `through` that a slider meets
// first: its line goes on through them (the byte maps' x-rays).
template <bool DIAGONAL>
Bitboard xray(Bitboard occupied, int i, Bitboard att, Bitboard through) {
  const Bitboard hit = att & through;
  if (!hit) return 0;
  const Bitboard further = DIAGONAL ? bishop_reach(occupied ^ hit, i) : rook_reach(occupied ^ hit, i);
  return further & ~att & ~occupied;
}

template <int SIDE, bool HW>
void bishops(Pass& P) {
  using S = SideCodes<SIDE>;
  const Position& s = P.s;
  const Bitboard* m = s.piece_masks;
  const Bitboard unsafe = P.a[S::OTHER].by_pawn();
  const Bitboard pin_targets = m[S::E_KNIGHT] | m[S::E_ROOK] | m[S::E_QUEEN];
  const Bitboard pin_behind = m[S::E_KING] | m[S::E_QUEEN] | m[S::E_ROOK];
  const int8_t* tropism = tropism_pairs.v[P.king[S::OTHER]];
  int mobility = 0, score = 0, trop = 0, pinned = 0;
  for (Bitboard b = m[S::BISHOP]; b; b &= b - 1) {
    const int i = low_index(b);
    const Bitboard att = bishop_reach(P.occupied, i);
    const Bitboard moves = att & P.empty;
    const int safe = count<HW>(moves & ~unsafe);
    mobility += 2 * count<HW>(moves) + 3 * safe - low_safety_penalty(safe, rel_rank64<SIDE>(i));
    pinned += pins<true>(P.occupied, i, att, pin_targets, pin_behind);
    if (int v = outpost64<SIDE>(i) / 2) score += outpost<SIDE>(P.x, i, v, (P.a[SIDE].by_pawn() >> i) & 1);
    trop += tropism[i];
    const Bitboard all = att | xray<true>(P.occupied, i, att, m[S::QUEEN]);
    P.a[SIDE].add_minor(all);
  }
  P.t.mobility[SIDE] += mobility;
  P.t.score[SIDE] += score;
  P.t.score[S::OTHER] -= PIN_PENALTY * pinned;
  P.t.tropism[SIDE] += trop;
}

template <int SIDE, bool HW>
void rooks(Pass& P) {
  using S = SideCodes<SIDE>;
  const Position& s = P.s;
  const Bitboard* m = s.piece_masks;
  const Bitboard unsafe = P.a[S::OTHER].by_minor_or_less();
  const Bitboard pin_targets = m[S::E_QUEEN] | m[S::E_BISHOP] | m[S::E_KNIGHT];
  const Bitboard pin_behind = m[S::E_KING] | m[S::E_QUEEN];
  const Square enemy_king = sq88(P.king[S::OTHER]);
  const int8_t* tropism = tropism_pairs.v[P.king[S::OTHER]];
  int mobility = 0, pinned = 0;
  for (Bitboard b = m[S::ROOK]; b; b &= b - 1) {
    const int i = low_index(b);
    const Bitboard att = rook_reach(P.occupied, i);
    const Bitboard moves = att & P.empty;
    const int safe = count<HW>(moves & ~unsafe);
    mobility += count<HW>(moves) + 2 * safe - low_safety_penalty(safe, rel_rank64<SIDE>(i));
    pinned += pins<false>(P.occupied, i, att, pin_targets, pin_behind);
    rook_placement<SIDE>(s, P.x, P.t, sq88(i), enemy_king, tropism[i], P.endgame);
    const Bitboard all = att | xray<false>(P.occupied, i, att, m[S::QUEEN] | m[S::ROOK]);
    P.a[SIDE].rook_level |= all;
    P.a[SIDE].all |= all;
  }
  P.t.mobility[SIDE] += mobility;
  P.t.score[S::OTHER] -= PIN_PENALTY * pinned;
}

template <int SIDE, bool HW>
void queens(Pass& P) {
  using S = SideCodes<SIDE>;
  const Position& s = P.s;
  const Bitboard* m = s.piece_masks;
  // Straight lines test the rook-or-less bits, diagonals the pawn bits.
  const Bitboard unsafe_straight = P.a[S::OTHER].by_rook_or_less();
  const Bitboard unsafe_diagonal = P.a[S::OTHER].by_pawn();
  const int8_t* tropism = tropism_pairs.v[P.king[S::OTHER]];
  for (Bitboard b = m[S::QUEEN]; b; b &= b - 1) {
    const int i = low_index(b);
    const Square sq = sq88(i);
    const Bitboard straight = rook_reach(P.occupied, i), diagonal = bishop_reach(P.occupied, i);
    const Bitboard moves = (straight | diagonal) & P.empty;
    const int safe = count<HW>(straight & P.empty & ~unsafe_straight) + count<HW>(diagonal & P.empty & ~unsafe_diagonal);
    P.t.score[S::OTHER] -= PIN_PENALTY * (pins<false>(P.occupied, i, straight, m[S::E_BISHOP] | m[S::E_KNIGHT], m[S::E_KING]) +
                                          pins<true>(P.occupied, i, diagonal, m[S::E_ROOK] | m[S::E_KNIGHT], m[S::E_KING]));
    const int r = rel_rank64<SIDE>(i);
    int mobility = count<HW>(moves) / 2 + safe;
    if (safe == 0) mobility -= 10 + 10 * r;
    else if (safe == 1) mobility -= 5 + 5 * r;
    else if (safe == 2) mobility -= (5 * r + 5) / 2;
    P.t.mobility[SIDE] += mobility;
    if (on_seventh<SIDE>(s, P.x, sq)) P.t.seventh[SIDE] += SEVENTH_QUEEN_COUNT;
    P.t.tropism[SIDE] += tropism[i];
    // Behind an own queen or rook (straight) or queen or bishop (diagonal)
    // the queen's line counts as a rook's.
    const Bitboard behind = xray<false>(P.occupied, i, straight, m[S::QUEEN] | m[S::ROOK]) |
                            xray<true>(P.occupied, i, diagonal, m[S::QUEEN] | m[S::BISHOP]);
    P.a[SIDE].rook_level |= behind;
    P.a[SIDE].queen |= straight | diagonal;
    P.a[SIDE].all |= straight | diagonal | behind;
  }
}

// Hanging men of SIDE, as count_hanging finds them on the finished maps: a
// defended man hangs to a cheaper attacker, an undefended one to any.
template <int SIDE>
int hanging(const Pass& P) {
  using S = SideCodes<SIDE>;
  const Bitboard* m = P.s.piece_masks;
  const SideAttacks& theirs = P.a[S::OTHER];
  const Bitboard defended = P.a[SIDE].all;
  auto hang = [&](Bitboard men, Bitboard cheaper) { return men & ((defended & cheaper) | (~defended & theirs.all)); };
  const int n = sparse_count(hang(m[S::KNIGHT] | m[S::BISHOP], theirs.by_pawn()) |
                             hang(m[S::ROOK], theirs.by_minor_or_less()) |
                             hang(m[S::QUEEN], theirs.by_rook_or_less()));
  return n > 15 ? 15 : n;
}

template <bool HW>
int pass(const Position& s, EvalScratch& x, EvalTerms& t) {
  Pass P{s,
         x,
         t,
         s.occupied,
         ~s.occupied,
         {low_index(s.piece_masks[WKING]), low_index(s.piece_masks[BKING])},
         is_endgame(s),
         {}};
  for (int side = WHITE; side <= BLACK; side++) {
    P.a[side].pawns = x.pawn_west[side] | x.pawn_east[side];
    P.a[side].all = P.a[side].pawns;
  }

  knights<WHITE, HW>(P);
  knights<BLACK, HW>(P);
  bishops<WHITE, HW>(P);
  bishops<BLACK, HW>(P);
  rooks<WHITE, HW>(P);
  rooks<BLACK, HW>(P);
  queens<WHITE, HW>(P);
  queens<BLACK, HW>(P);

  for (int side = WHITE; side <= BLACK; side++) {
    SideAttacks& a = P.a[side];
    EvalScratch::KingThreats& k = x.threats[side];
    const Bitboard king = step_attacks.king[P.king[side]];
    k.beyond_king = a.all;
    a.all |= king;
    k.queen = a.queen;
    k.other = a.pawns | a.minors() | a.rook_level | king;
    k.rook_or_minor_bits = a.rook_level | a.minor1 | a.minor2;
  }
  x.threats_from_masks = true;
  return hanging<WHITE>(P) | (hanging<BLACK>(P) << 4);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("popcnt"), gnu::flatten]] int pass_with_popcnt(const Position& s, EvalScratch& x, EvalTerms& t) {
  return pass<true>(s, x, t);
}
#endif

}  // namespace

bool masks_exact(const Position& s) {
  for (int side = WHITE; side <= BLACK; side++) {
    const int* n = s.man_count + 6 * side;
    if (n[WKNIGHT] > 2 || n[WBISHOP] > 2 || n[WROOK] > 2 || n[WQUEEN] > 1) return false;
  }
  return true;
}

int eval_pieces_masks(const Position& s, EvalScratch& x, EvalTerms& t, bool portable_count) {
#if defined(__x86_64__) || defined(__i386__)
  if (cpu_has_popcnt && !portable_count) return pass_with_popcnt(s, x, t);
#endif
  return pass<false>(s, x, t);
}
