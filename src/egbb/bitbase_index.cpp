/*
 * Numbers the positions of each ending without gaps between its factors, and turns such a number
 * back into a position. The geometry, king and ending tables are computed at compile time and are
 * read-only afterwards. A caller finds the ending with ending_of, applies swap_colours when told
 * to, and then asks entry_index, which folds symmetric positions onto one image. position_at
 * undoes the numbering and uses entry_index to confirm it. The attack tests at the end decide
 * legality, which the numbering itself does not look at.
 */
#include "egbb/bitbase_index.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace egbb {
namespace {

constexpr int file_of(int sq) { return sq & 7; }
constexpr int rank_of(int sq) { return sq >> 3; }
// Counts king steps: 1 means touching squares, 0 the same square.
constexpr int distance(int a, int b) {
  int df = std::abs(file_of(a) - file_of(b)), dr = std::abs(rank_of(a) - rank_of(b));
  return df > dr ? df : dr;
}

struct Geometry {
  uint64_t king[64] = {};
  uint64_t knight[64] = {};
  // Empty for neighbours but also for squares not on a common line, so alignment must be tested
  // separately.
  uint64_t between[64][64] = {};  // squares strictly between two aligned squares
};

constexpr Geometry make_geometry() {
  Geometry g{};
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      int df = file_of(b) - file_of(a), dr = rank_of(b) - rank_of(a);
      int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
      if (a != b && adf <= 1 && adr <= 1) g.king[a] |= 1ULL << b;
      if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1)) g.knight[a] |= 1ULL << b;
      if (a != b && (df == 0 || dr == 0 || adf == adr)) {
        int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        int f = file_of(a) + sf, r = rank_of(a) + sr;
        // Steps from a towards b and ends there, which is certain only because the two are
        // aligned. From a1 to d4 it marks b2 and c3.
        while (f * 1 + r * 8 != b) {
          g.between[a][b] |= 1ULL << (r * 8 + f);
          f += sf;
          r += sr;
        }
      }
    }
  }
  return g;
}
constexpr Geometry GEO = make_geometry();

// King placements: White's king on a1-d1-d4 (pawnless, eight symmetries) or
// on files a-d (with pawns, the mirror image only); touching kings left out.
struct KingTable {
  // Holds -1 for a pair without a number of its own: touching kings, or a placement that is folded
  // onto another.
  int16_t index[64][64];
  // The way back from pair number to squares. Sized for the table with pawns; the pawnless one
  // fills the first 462.
  uint8_t wk[1806], bk[1806];
  int count;
};

constexpr KingTable make_kings(bool pawns) {
  KingTable t{};
  t.count = 0;
  for (int w = 0; w < 64; w++)
    for (int b = 0; b < 64; b++) t.index[w][b] = -1;
  for (int w = 0; w < 64; w++) {
    if (file_of(w) > 3) continue;
    // Keeps the ten squares of the triangle a1-d1-d4, where the rank is not above the file.
    if (!pawns && (rank_of(w) > file_of(w))) continue;
    for (int b = 0; b < 64; b++) {
      if (distance(w, b) <= 1) continue;
      // With White's king on the long diagonal the board can still be mirrored across it, so
      // Black's king is kept on or below that diagonal.
      if (!pawns && rank_of(w) == file_of(w) && rank_of(b) > file_of(b)) continue;
      t.index[w][b] = int16_t(t.count);
      t.wk[t.count] = uint8_t(w);
      t.bk[t.count] = uint8_t(b);
      t.count++;
    }
  }
  return t;
}
constexpr KingTable KINGS_PAWNLESS = make_kings(false);
constexpr KingTable KINGS_PAWNS = make_kings(true);
static_assert(KINGS_PAWNLESS.count == 462);
static_assert(KINGS_PAWNS.count == 1806);

constexpr char LETTER[7] = {'?', 'k', 'q', 'r', 'b', 'n', 'p'};

struct EndingList {
  Ending list[ENDING_COUNT];
  int8_t id[13][13];      // by the two non-king men (sorted codes, 0 when absent)
  // True when the colours must be exchanged before the position fits the stored ending.
  bool swap[13][13];
};

constexpr Ending make_ending(int a, int b, int c) {  // a: White man, b/c: second man or 0
  Ending e{};
  int n = 0;
  e.name[n++] = 'k';
  e.name[n++] = LETTER[kind_of(a)];
  if (b && colour_of(b) == 0) e.name[n++] = LETTER[kind_of(b)];
  e.name[n++] = 'k';
  if (b && colour_of(b) == 1) e.name[n++] = LETTER[kind_of(b)];
  e.name[n] = 0;
  (void)c;
  e.men = b ? 4 : 3;
  e.piece[0] = W_KING;
  e.piece[1] = B_KING;
  e.piece[2] = uint8_t(a);
  e.piece[3] = uint8_t(b);
  e.pawns = is_pawn(a) || (b && is_pawn(b));
  e.kings = uint32_t(e.pawns ? KINGS_PAWNS.count : KINGS_PAWNLESS.count);
  // Pawns stand on ranks 2 to 7 only, hence 48 squares. An absent second man has span 1 and so
  // leaves the product unchanged.
  e.span[0] = is_pawn(a) ? 48 : 64;
  e.span[1] = b ? (is_pawn(b) ? 48 : 64) : 1;
  // The factor 2 is the side to move. For kqkr this gives 2 * 462 * 64 * 64 = 3784704 entries.
  e.size = 2ULL * e.kings * e.span[0] * e.span[1];
  return e;
}

constexpr EndingList make_endings() {
  EndingList l{};
  for (int i = 0; i < 13; i++)
    for (int j = 0; j < 13; j++) l.id[i][j] = -1, l.swap[i][j] = false;
  int n = 0;
  // Smaller endings first: a table's captures and promotions lead only into
  // tables earlier in this list (fewer men, or as many with fewer pawns).
  for (int a = W_QUEEN; a <= W_PAWN; a++) {
    l.list[n] = make_ending(a, 0, 0);
    l.id[a][0] = int8_t(n);
    l.id[a + 6][0] = int8_t(n);
    l.swap[a + 6][0] = true;
    n++;
  }
  // Going by pawn count puts the result of a promotion ahead of the ending it comes from.
  for (int pawns = 0; pawns <= 2; pawns++) {
    for (int a = W_QUEEN; a <= W_PAWN; a++) {
      for (int b = a; b <= W_PAWN; b++) {  // both White
        if ((a == W_PAWN) + (b == W_PAWN) != pawns) continue;
        l.list[n] = make_ending(a, b, 0);
        l.id[a][b] = int8_t(n);
        l.id[a + 6][b + 6] = int8_t(n);
        l.swap[a + 6][b + 6] = true;
        n++;
      }
      for (int b = a; b <= W_PAWN; b++) {  // one each, White the stronger
        if ((a == W_PAWN) + (b == W_PAWN) != pawns) continue;
        l.list[n] = make_ending(a, b + 6, 0);
        l.id[a][b + 6] = int8_t(n);
        // With equal men both colourings share one slot, and that must stay unswapped.
        if (a != b) {
          l.id[b][a + 6] = int8_t(n);
          l.swap[b][a + 6] = true;
        }
        n++;
      }
    }
  }
  return l;
}
// Holds 35 endings: 5 with one extra man, then 20, 8 and 2 with no, one and two pawns.
constexpr EndingList ENDINGS = make_endings();

constexpr int flip_h(int sq) { return sq ^ 7; }
constexpr int flip_v(int sq) { return sq ^ 56; }
// Exchanges rank and file, a mirror across the a1-h8 diagonal: b1 (1) becomes a2 (8).
constexpr int transpose(int sq) { return ((sq & 7) << 3) | (sq >> 3); }

}  // namespace

const Ending& ending(int id) { return ENDINGS.list[id]; }

// Finds the stored spelling only: "kqkr" has an id, "krkq" gives -1.
int ending_by_name(const char* name) {
  for (int i = 0; i < ENDING_COUNT; i++)
    if (std::strcmp(ENDINGS.list[i].name, name) == 0) return i;
  return -1;
}

EndingRef ending_of(const Position& p) {
  if (p.men < 3 || p.men > 4) return {-1, false};
  int a = p.piece[2], b = p.men == 4 ? p.piece[3] : 0;
  if (a < 2 || a > 12 || a == B_KING || b < 0 || b > 12 || b == W_KING || b == B_KING)
    return {-1, false};
  if (p.men == 4 && b == 0) return {-1, false};
  // The tables are filled for sorted codes only. White rook (3) against Black queen (8) reads
  // id[3][8], which is kqkr with swap set.
  if (b && b < a) {
    int t = a;
    a = b;
    b = t;
  }
  return {ENDINGS.id[a][b], ENDINGS.swap[a][b]};
}

// Turns the board upside down along with the colours, so pawns still advance the right way. The
// kings trade slots because slot 0 belongs to White's king and slot 1 to Black's.
Position swap_colours(const Position& p) {
  Position q = p;
  q.stm = 1 - p.stm;
  q.piece[0] = W_KING;
  q.sq[0] = uint8_t(flip_v(p.sq[1]));
  q.piece[1] = B_KING;
  q.sq[1] = uint8_t(flip_v(p.sq[0]));
  for (int i = 2; i < p.men; i++) {
    q.piece[i] = uint8_t(p.piece[i] > 6 ? p.piece[i] - 6 : p.piece[i] + 6);
    q.sq[i] = uint8_t(flip_v(p.sq[i]));
  }
  return q;
}

// Expects the colours of the stored ending, so any swap must be done beforehand. Gives -1 for men
// that do not match, shared squares, touching kings or a pawn on an end rank.
int64_t entry_index(int id, const Position& pos) {
  const Ending& e = ENDINGS.list[id];
  if (pos.men != e.men) return -1;
  int sq[MAX_MEN] = {pos.sq[0], pos.sq[1], pos.sq[2], e.men == 4 ? pos.sq[3] : 0};
  // The two men may arrive in either order and are put into the ending's order here. Two identical
  // men are not reordered.
  if (e.men == 4 && pos.piece[2] != e.piece[2]) {
    if (pos.piece[3] != e.piece[2] || pos.piece[2] != e.piece[3]) return -1;
    sq[2] = pos.sq[3];
    sq[3] = pos.sq[2];
  } else if (pos.piece[2] != e.piece[2] || (e.men == 4 && pos.piece[3] != e.piece[3])) {
    return -1;
  }
  for (int i = 0; i < e.men; i++) {
    if (sq[i] > 63) return -1;
    for (int j = 0; j < i; j++)
      if (sq[i] == sq[j]) return -1;
  }
  const KingTable& kt = e.pawns ? KINGS_PAWNS : KINGS_PAWNLESS;
  // A left-right mirror is valid with pawns too, but the two folds below would change their
  // direction. Without pawns a White king on g5 goes to b5, then b4, then d2.
  if (file_of(sq[0]) > 3)
    for (int i = 0; i < e.men; i++) sq[i] = flip_h(sq[i]);
  if (!e.pawns) {
    if (rank_of(sq[0]) > 3)
      for (int i = 0; i < e.men; i++) sq[i] = flip_v(sq[i]);
    // Off the long diagonal the first man that is off it decides, so that
    // every position has exactly one image with an entry.
    for (int i = 0; i < e.men; i++) {
      int r = rank_of(sq[i]), f = file_of(sq[i]);
      if (r == f) continue;
      if (r > f)
        for (int j = 0; j < e.men; j++) sq[j] = transpose(sq[j]);
      break;
    }
  }
  int kk = kt.index[sq[0]][sq[1]];
  if (kk < 0) return -1;
  uint64_t s[2] = {uint64_t(sq[2]), uint64_t(sq[3])};
  for (int i = 0; i < 2; i++) {
    if (i + 2 >= e.men) break;
    if (is_pawn(e.piece[i + 2])) {
      if (s[i] < 8 || s[i] > 55) return -1;
      s[i] -= 8;
    }
  }
  // Mixed radix with the side to move as the top digit. In kqk, Black to move, king pair 5 and
  // queen on square 10 give (462 + 5) * 64 + 10 = 29898.
  return int64_t(((uint64_t(pos.stm) * e.kings + uint64_t(kk)) * e.span[0] + s[0]) *
                     e.span[1] + s[1]);
}

// False means the index stands for no position of its own, though p may have been filled in. True
// does not mean legal; is_legal has to be asked as well.
bool position_at(int id, uint64_t index, Position& p) {
  const Ending& e = ENDINGS.list[id];
  const uint64_t original = index;
  if (index >= e.size) return false;
  const KingTable& kt = e.pawns ? KINGS_PAWNS : KINGS_PAWNLESS;
  // Takes the digits off in reverse order: for 29898 in kqk, 10 is the queen's square, and the
  // remaining 467 splits into pair 5 and side 1.
  uint64_t s3 = index % e.span[1];
  index /= e.span[1];
  uint64_t s2 = index % e.span[0];
  index /= e.span[0];
  uint64_t kk = index % e.kings;
  p.stm = int(index / e.kings);
  p.men = e.men;
  for (int i = 0; i < MAX_MEN; i++) p.piece[i] = e.piece[i];
  p.sq[0] = kt.wk[kk];
  p.sq[1] = kt.bk[kk];
  p.sq[2] = uint8_t(s2 + (is_pawn(e.piece[2]) ? 8 : 0));
  p.sq[3] = e.men == 4 ? uint8_t(s3 + (is_pawn(e.piece[3]) ? 8 : 0)) : 0;
  // Overlapping men have numbers too, since each man's span counts the full set of squares.
  for (int i = 2; i < e.men; i++)
    for (int j = 0; j < i; j++)
      if (p.sq[i] == p.sq[j]) return false;
  // Images that another index holds are not positions of their own.
  return entry_index(id, p) == int64_t(original);
}

bool attacked(const Position& p, int sq, int by_side) {
  uint64_t occ = 0;
  for (int i = 0; i < p.men; i++) occ |= 1ULL << p.sq[i];
  for (int i = 0; i < p.men; i++) {
    int pc = p.piece[i];
    if (colour_of(pc) != by_side) continue;
    int from = p.sq[i];
    if (from == sq) continue;  // a man that is being captured attacks nothing there
    switch (kind_of(pc)) {
      case 1:
        if (GEO.king[from] >> sq & 1) return true;
        break;
      case 5:
        if (GEO.knight[from] >> sq & 1) return true;
        break;
      case 6: {
        int forward = by_side == 0 ? 8 : -8;
        int df = file_of(sq) - file_of(from);
        // Taking df off leaves the rank step times 8: from e4 (28) to d5 (35) it is 35 - 28 + 1 =
        // 8. The test on df keeps a capture from wrapping round the board edge.
        if ((df == 1 || df == -1) && sq - from - df == forward) return true;
        break;
      }
      default: {
        int df = file_of(sq) - file_of(from), dr = rank_of(sq) - rank_of(from);
        bool straight = df == 0 || dr == 0;
        bool diagonal = df == dr || df == -dr;
        int k = kind_of(pc);
        bool aligned = (k == 2 && (straight || diagonal)) || (k == 3 && straight) ||
                       (k == 4 && diagonal);
        // Alignment goes first, as the mask is also empty for unaligned squares. The end squares
        // are not in it, so neither the attacker nor a man on the target blocks.
        if (aligned && (GEO.between[from][sq] & occ) == 0) return true;
      }
    }
  }
  return false;
}

bool in_check(const Position& p, int side) {
  // Relies on the side number matching the king's slot, 0 for White and 1 for Black.
  return attacked(p, p.sq[side], 1 - side);
}

bool is_legal(const Position& p) {
  for (int i = 0; i < p.men; i++) {
    if (p.sq[i] > 63) return false;
    if (is_pawn(p.piece[i]) && (p.sq[i] < 8 || p.sq[i] > 55)) return false;
    for (int j = 0; j < i; j++)
      if (p.sq[i] == p.sq[j]) return false;
  }
  if (distance(p.sq[0], p.sq[1]) <= 1) return false;
  // The side to move may be in check, but the side that has just moved may not have left its king
  // attacked.
  return !in_check(p, 1 - p.stm);
}

}  // namespace egbb
