// The piece pass of the full evaluation: mobility, outposts, pins, rook and
// queen files and ranks, tropism, and what king safety and the hanging count
// read, from attack sets and bit counts.
//
// The terms are those of a byte of counts per square and side: 64 per pawn,
// 16 per minor, 4 per rook or x-ray of a rook or queen, 2 per queen, 1 for
// the king, summed as bytes, so that more attackers of one kind than its two
// bits hold carry into the kind above (and the byte wraps past 255); every
// test reads the bits of one kind and the cheaper ones. Two counters give
// those bytes. With at most two knights, two bishops, two rooks and one queen
// a side (nearly every position), each man adds to a square at most once and
// the low kinds stay below 16: the only carry is that of four minors on one
// square into the pawn bits, so a few sets do (FewAttacks). Any other
// material is counted in full, the byte as eight bit planes (ByteAttacks).
// Kinds run White then Black, knights, bishops, rooks, queens, and each test
// reads the enemy's counts as they stand at that point.
#include "board/bitboard.h"
#include "board/slider_magics.h"
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/personality.h"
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

// What one side's men attack so far, for the usual material.
struct FewAttacks {
  // Minor count per square, bit-sliced: count bit 0, bit 1, bit 2 (the last
  // only for four minors).
  Bitboard minor1 = 0, minor2 = 0, minor4 = 0;
  Bitboard rook_level = 0;  // rooks, and x-rays of rooks and queens: the rook bits
  Bitboard queen = 0;       // the queen's own lines
  Bitboard all = 0;         // anything, the king included once it is entered
  Bitboard pawns = 0, king = 0;

  // Order within a kind never matters here: men are taken by square.
  static constexpr bool LIST_ORDER = false;

  void add_pawns(Bitboard west, Bitboard east) {
    pawns = west | east;
    all = pawns;
  }
  void add_minor(Bitboard b) {
    const Bitboard carry1 = minor1 & b;
    minor1 ^= b;
    const Bitboard carry2 = minor2 & carry1;
    minor2 ^= carry1;
    minor4 |= carry2;
    all |= b;
  }
  void add_rook(Bitboard b) {
    rook_level |= b;
    all |= b;
  }
  void add_queen(Bitboard b) {
    queen |= b;
    all |= b;
  }
  void add_king(Bitboard b) {
    king = b;
    all |= b;
  }
  Bitboard minors() const { return minor1 | minor2 | minor4; }
  // The tests: pawn bits (a pawn or four minors), minor-or-less bits,
  // rook-or-less bits, anything.
  Bitboard by_pawn() const { return pawns | minor4; }
  Bitboard by_minor_or_less() const { return pawns | minors(); }
  Bitboard by_rook_or_less() const { return pawns | minors() | rook_level; }
  Bitboard any() const { return all; }
  // For king safety: the queen bit, every other bit, the rook and minor bits.
  Bitboard queen_bit() const { return queen; }
  Bitboard other_bits() const { return pawns | minors() | rook_level | king; }
  Bitboard rook_or_minor_bits() const { return rook_level | minor1 | minor2; }
};

// The same counts in full for any material: bit j of every square's byte in
// plane[j], each man added with its carries.
struct ByteAttacks {
  Bitboard plane[8] = {};

  // Where more than four minors of a side can meet, the pawn bits a minor's
  // square shows depend on which men were entered before it: men go in the
  // order of the piece lists, as the counts have always been taken.
  static constexpr bool LIST_ORDER = true;

  void add(Bitboard b, int bit) {
    for (; b && bit < 8; bit++) {
      const Bitboard carry = plane[bit] & b;
      plane[bit] ^= b;
      b = carry;
    }
  }
  void add_pawns(Bitboard west, Bitboard east) {
    add(west, 6);
    add(east, 6);
  }
  void add_minor(Bitboard b) { add(b, 4); }
  void add_rook(Bitboard b) { add(b, 2); }
  void add_queen(Bitboard b) { add(b, 1); }
  void add_king(Bitboard b) { add(b, 0); }
  Bitboard from(int bit) const {
    Bitboard b = 0;
    for (; bit < 8; bit++) b |= plane[bit];
    return b;
  }
  Bitboard by_pawn() const { return from(6); }
  Bitboard by_minor_or_less() const { return from(4); }
  Bitboard by_rook_or_less() const { return from(2); }
  Bitboard any() const { return from(0); }
  Bitboard queen_bit() const { return plane[1]; }
  Bitboard other_bits() const { return plane[0] | from(2); }
  Bitboard rook_or_minor_bits() const { return plane[2] | plane[3] | plane[4] | plane[5]; }
};

template <class A>
struct Pass {
  const Position& s;
  EvalScratch& x;
  EvalTerms& t;
  Bitboard occupied, empty;
  int king[2];  // square indices of the kings
  bool endgame;
  const EvalWeights& w;
  A a[2];
};

// Calls f with the square index of every man of a code, in the order the
// counter needs.
template <class A, class F>
inline void each_man(const Position& s, int code, F&& f) {
  if constexpr (A::LIST_ORDER) {
    for (const PieceNode* n = s.plist[code]; n; n = n->next) f(sq64(n->square));
  } else {
    for (Bitboard b = s.piece_masks[code]; b; b &= b - 1) f(low_index(b));
  }
}

// Rank from SIDE's side and outpost table entry of square index i.
template <int SIDE>
constexpr int rel_rank64(int i) {
  return SIDE == WHITE ? i >> 3 : 7 - (i >> 3);
}
template <int SIDE>
constexpr int outpost64(const int (&table)[64], int i) {
  return table[SIDE == WHITE ? i ^ 56 : i];
}

template <int SIDE, bool HW, class A>
void knights(Pass<A>& P) {
  using S = SideCodes<SIDE>;
  const EvalWeights& w = P.w;
  const Bitboard unsafe = P.a[S::OTHER].by_pawn();
  const int8_t* distance = distance_pairs.v[P.king[S::OTHER]];
  int mobility = 0, score = 0, trop = 0;
  each_man<A>(P.s, S::KNIGHT, [&](int i) {
    const Bitboard att = step_attacks.knight[i];
    const Bitboard moves = att & P.empty;
    const int safe = count<HW>(moves & ~unsafe);
    mobility += w.knight_mobility[count<HW>(moves)] + w.knight_safe_mobility[safe] -
                low_safety_penalty(w, safe, rel_rank64<SIDE>(i));
    if (int v = outpost64<SIDE>(w.knight_outpost, i))
      score += outpost<SIDE>(P.x, i, v, (P.a[SIDE].by_pawn() >> i) & 1);
    trop += w.tropism[distance[i]];
    P.a[SIDE].add_minor(att);
  });
  P.t.mobility[SIDE] += mobility;
  P.t.score[SIDE] += score;
  P.t.tropism[SIDE] += trop;
}

// The first men a slider meets that are `targets`, and behind each the next
// man when it is one of `behind`: pins and skewers.
template <bool DIAGONAL>
int pins(Bitboard occupied, int i, Bitboard att, Bitboard targets, Bitboard behind) {
  const Bitboard hit = att & targets;
  if (!hit) return 0;
  const Bitboard further = DIAGONAL ? bishop_reach(occupied ^ hit, i) : rook_reach(occupied ^ hit, i);
  return sparse_count(further & ~att & behind);
}

// The empty squares behind the own men in `through` that a slider meets
// first: its line goes on through them (x-rays).
template <bool DIAGONAL>
Bitboard xray(Bitboard occupied, int i, Bitboard att, Bitboard through) {
  const Bitboard hit = att & through;
  if (!hit) return 0;
  const Bitboard further = DIAGONAL ? bishop_reach(occupied ^ hit, i) : rook_reach(occupied ^ hit, i);
  return further & ~att & ~occupied;
}

template <int SIDE, bool HW, class A>
void bishops(Pass<A>& P) {
  using S = SideCodes<SIDE>;
  const Bitboard* m = P.s.piece_masks;
  const Bitboard unsafe = P.a[S::OTHER].by_pawn();
  const Bitboard pin_targets = m[S::E_KNIGHT] | m[S::E_ROOK] | m[S::E_QUEEN];
  const Bitboard pin_behind = m[S::E_KING] | m[S::E_QUEEN] | m[S::E_ROOK];
  const EvalWeights& w = P.w;
  const int8_t* distance = distance_pairs.v[P.king[S::OTHER]];
  int mobility = 0, score = 0, trop = 0, pinned = 0;
  each_man<A>(P.s, S::BISHOP, [&](int i) {
    const Bitboard att = bishop_reach(P.occupied, i);
    const Bitboard moves = att & P.empty;
    const int safe = count<HW>(moves & ~unsafe);
    mobility += w.bishop_mobility[count<HW>(moves)] + w.bishop_safe_mobility[safe] -
                low_safety_penalty(w, safe, rel_rank64<SIDE>(i));
    pinned += pins<true>(P.occupied, i, att, pin_targets, pin_behind);
    if (int v = outpost64<SIDE>(w.bishop_outpost, i))
      score += outpost<SIDE>(P.x, i, v, (P.a[SIDE].by_pawn() >> i) & 1);
    trop += w.tropism[distance[i]];
    P.a[SIDE].add_minor(att | xray<true>(P.occupied, i, att, m[S::QUEEN]));
  });
  P.t.mobility[SIDE] += mobility;
  P.t.score[SIDE] += score;
  P.t.score[S::OTHER] -= w.pin[0] * pinned;
  P.t.tropism[SIDE] += trop;
}

template <int SIDE, bool HW, class A>
void rooks(Pass<A>& P) {
  using S = SideCodes<SIDE>;
  const Bitboard* m = P.s.piece_masks;
  const Bitboard unsafe = P.a[S::OTHER].by_minor_or_less();
  const Bitboard pin_targets = m[S::E_QUEEN] | m[S::E_BISHOP] | m[S::E_KNIGHT];
  const Bitboard pin_behind = m[S::E_KING] | m[S::E_QUEEN];
  const Square enemy_king = sq88(P.king[S::OTHER]);
  const EvalWeights& w = P.w;
  const int8_t* distance = distance_pairs.v[P.king[S::OTHER]];
  int mobility = 0, pinned = 0;
  each_man<A>(P.s, S::ROOK, [&](int i) {
    const Bitboard att = rook_reach(P.occupied, i);
    const Bitboard moves = att & P.empty;
    const int safe = count<HW>(moves & ~unsafe);
    mobility += w.rook_mobility[count<HW>(moves)] + w.rook_safe_mobility[safe] -
                low_safety_penalty(w, safe, rel_rank64<SIDE>(i));
    pinned += pins<false>(P.occupied, i, att, pin_targets, pin_behind);
    rook_placement<SIDE>(P.s, P.x, P.t, sq88(i), enemy_king, w.tropism[distance[i]], P.endgame);
    P.a[SIDE].add_rook(att | xray<false>(P.occupied, i, att, m[S::QUEEN] | m[S::ROOK]));
  });
  P.t.mobility[SIDE] += mobility;
  P.t.score[S::OTHER] -= w.pin[0] * pinned;
}

template <int SIDE, bool HW, class A>
void queens(Pass<A>& P) {
  using S = SideCodes<SIDE>;
  const Bitboard* m = P.s.piece_masks;
  // Straight lines test the rook-or-less bits, diagonals the pawn bits.
  const Bitboard unsafe_straight = P.a[S::OTHER].by_rook_or_less();
  const Bitboard unsafe_diagonal = P.a[S::OTHER].by_pawn();
  const EvalWeights& w = P.w;
  const int8_t* distance = distance_pairs.v[P.king[S::OTHER]];
  each_man<A>(P.s, S::QUEEN, [&](int i) {
    const Bitboard straight = rook_reach(P.occupied, i), diagonal = bishop_reach(P.occupied, i);
    const Bitboard moves = (straight | diagonal) & P.empty;
    const int safe = count<HW>(straight & P.empty & ~unsafe_straight) + count<HW>(diagonal & P.empty & ~unsafe_diagonal);
    P.t.score[S::OTHER] -= w.pin[0] * (pins<false>(P.occupied, i, straight, m[S::E_BISHOP] | m[S::E_KNIGHT], m[S::E_KING]) +
                                          pins<true>(P.occupied, i, diagonal, m[S::E_ROOK] | m[S::E_KNIGHT], m[S::E_KING]));
    const int r = rel_rank64<SIDE>(i);
    int mobility = w.queen_mobility[count<HW>(moves)] + w.queen_safe_mobility[safe];
    if (safe == 0) mobility -= w.queen_no_safe_square[r];
    else if (safe == 1) mobility -= w.queen_one_safe_square[r];
    else if (safe == 2) mobility -= w.queen_two_safe_squares[r];
    P.t.mobility[SIDE] += mobility;
    if (on_seventh<SIDE>(P.s, P.x, sq88(i))) P.t.seventh[SIDE] += SEVENTH_QUEEN_COUNT;
    P.t.tropism[SIDE] += w.tropism[distance[i]];
    // The queen's own lines, and behind an own queen or rook (straight) or
    // queen or bishop (diagonal) its line counts as a rook's.
    P.a[SIDE].add_queen(straight | diagonal);
    P.a[SIDE].add_rook(xray<false>(P.occupied, i, straight, m[S::QUEEN] | m[S::ROOK]) |
                       xray<true>(P.occupied, i, diagonal, m[S::QUEEN] | m[S::BISHOP]));
  });
}

// Hanging men of SIDE on the finished counts: a defended man hangs to a
// cheaper attacker, an undefended one to any.
template <int SIDE, class A>
int hanging(const Pass<A>& P) {
  using S = SideCodes<SIDE>;
  const Bitboard* m = P.s.piece_masks;
  const A& theirs = P.a[S::OTHER];
  const Bitboard defended = P.a[SIDE].any(), attacked = theirs.any();
  auto hang = [&](Bitboard men, Bitboard cheaper) { return men & ((defended & cheaper) | (~defended & attacked)); };
  const int n = sparse_count(hang(m[S::KNIGHT] | m[S::BISHOP], theirs.by_pawn()) |
                             hang(m[S::ROOK], theirs.by_minor_or_less()) |
                             hang(m[S::QUEEN], theirs.by_rook_or_less()));
  return n > 15 ? 15 : n;
}

template <bool HW, class A>
int pass(const Position& s, EvalScratch& x, EvalTerms& t, A (*keep)[2] = nullptr) {
  Pass<A> P{s,
            x,
            t,
            s.occupied,
            ~s.occupied,
            {low_index(s.piece_masks[WKING]), low_index(s.piece_masks[BKING])},
            is_endgame(s),
            *x.weights,
            {}};
  for (int side = WHITE; side <= BLACK; side++) P.a[side].add_pawns(x.pawn_west[side], x.pawn_east[side]);

  knights<WHITE, HW>(P);
  knights<BLACK, HW>(P);
  bishops<WHITE, HW>(P);
  bishops<BLACK, HW>(P);
  rooks<WHITE, HW>(P);
  rooks<BLACK, HW>(P);
  queens<WHITE, HW>(P);
  queens<BLACK, HW>(P);

  for (int side = WHITE; side <= BLACK; side++) {
    A& a = P.a[side];
    EvalScratch::KingThreats& k = x.threats[side];
    k.beyond_king = a.any();
    a.add_king(step_attacks.king[P.king[side]]);
    k.queen = a.queen_bit();
    k.other = a.other_bits();
    k.rook_or_minor_bits = a.rook_or_minor_bits();
  }
  if (keep) {
    (*keep)[WHITE] = P.a[WHITE];
    (*keep)[BLACK] = P.a[BLACK];
  }
  return hanging<WHITE>(P) | (hanging<BLACK>(P) << 4);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("popcnt"), gnu::flatten]] int pass_with_popcnt(const Position& s, EvalScratch& x, EvalTerms& t) {
  return pass<true, FewAttacks>(s, x, t);
}
#endif

// The usual material, where the few sets count exactly.
bool few_men(const Position& s) {
  for (int side = WHITE; side <= BLACK; side++) {
    const int* n = s.man_count + 6 * side;
    if (n[WKNIGHT] > 2 || n[WBISHOP] > 2 || n[WROOK] > 2 || n[WQUEEN] > 1) return false;
  }
  return true;
}

}  // namespace

int eval_pieces(const Position& s, EvalScratch& x, EvalTerms& t, int mode) {
  if (mode == PIECES_FULL_COUNTS || !few_men(s)) [[unlikely]]
    return pass<false, ByteAttacks>(s, x, t);
#if defined(__x86_64__) || defined(__i386__)
  if (cpu_has_popcnt && mode != PIECES_PORTABLE_COUNT) return pass_with_popcnt(s, x, t);
#endif
  return pass<false, FewAttacks>(s, x, t);
}

void attack_bytes(const Position& s, uint8_t bytes[2][64]) {
  EvalScratch x{};
  x.eval_params = phase_params(s);
  x.weights = &weights_for_material(s.piece_material[WHITE] + s.piece_material[BLACK]);
  pawn_masks(s, x);
  eval_pawns(s, x);
  EvalTerms t{};
  ByteAttacks a[2];
  pass<false, ByteAttacks>(s, x, t, &a);
  for (int side = WHITE; side <= BLACK; side++)
    for (int i = 0; i < 64; i++) {
      int byte = 0;
      for (int bit = 0; bit < 8; bit++) byte |= int((a[side].plane[bit] >> i) & 1) << bit;
      bytes[side][i] = uint8_t(byte);
    }
}
