// Move validity for moves that come from elsewhere (hash table, killers,
// the principal variation), and the static exchange evaluator.
#include "board/bitboard.h"
#include "board/position.h"
#include "board/slider_magics.h"

namespace {

inline bool path_empty(const int* board, Square from, Square to) {
  int step = attack_table[to - from].step;
  Square s = from + step;
  while (s != to && board[s] == EMPTY) s += step;
  return s == to;
}

}  // namespace

int Position::is_pseudo_legal(Move move) const {
  // A castling move is one of the side's two fixed words (its king may stay
  // on its square, so from and to need not differ), valid while its right
  // holds and the generator's conditions do.
  if (move & MOVE_CASTLE) {
    for (int i = 2 * player; i < 2 * player + 2; i++)
      if ((castle >> i & 1) && move == castle_rules[i].move)
        return !attacked(opponent, castle_rules[i].king_from) && castle_path_open(castle_rules[i]);
    return 0;
  }
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move), p = move_promotion(move);
  if (!on_board(f) || !on_board(t) || f == t) return 0;
  if (m == EMPTY || m > BPAWN || x > BPAWN || p > BPAWN) return 0;
  if (piece_color[m] != player || board[f] != m) return 0;

  // Beyond the basic tests, a move word that no generator could have made
  // here (a torn hash entry) must not reach do_move: the captured man must
  // be an enemy other than the king, a promotion needs a pawn reaching the
  // last rank, and the flags must fit the mover.
  const int kind = piece_kind[m];
  const int up = pawn_dir[player];
  if (x && (piece_color[x] != opponent || piece_kind[x] == KING)) return 0;
  if (kind == PAWN) {
    bool last = rank_of(t) == (player == WHITE ? 7 : 0);
    if (last != (p != 0)) return 0;
    if (p && (piece_color[p] != player || piece_kind[p] == KING || piece_kind[p] == PAWN)) return 0;
  } else if (p || (move & MOVE_EP)) {
    return 0;
  }

  if (x) {
    if (kind == PAWN && t != f + up + 1 && t != f + up - 1) return 0;
    if (move & MOVE_EP)
      return t == epsquare && board[t] == EMPTY && x == WPAWN + 6 * opponent &&
             board[t - up] == x;
    if (board[t] != x || (move & MOVE_CASTLE)) return 0;
    if (kind == PAWN) return 1;
    if (!(piece_mask[m] & attack_table[t - f].flags)) return 0;
    if (kind == KING || kind == KNIGHT) return 1;
    return path_empty(board, f, t);
  }

  if (board[t] != EMPTY || (move & MOVE_EP)) return 0;
  if (kind == PAWN) {
    if (t == f + up) return 1;
    return t == f + 2 * up && rank_of(f) == (player == WHITE ? 1 : 6) && board[f + up] == EMPTY;
  }
  if (!(piece_mask[m] & attack_table[t - f].flags)) return 0;
  if (kind == KING || kind == KNIGHT) return 1;
  return path_empty(board, f, t);
}

namespace {

constexpr int see_value[16] = {0, 99, 9, 5, 3, 3, 1, 99, 9, 5, 3, 3, 1, 0, 0, 0};

// The exchange takes the cheapest man first, and among equals the one that
// joined first. Men of one value are therefore kept in one queue per value
// class, in joining order: the cheapest is the head of the lowest non-empty
// queue, with no search and no shifting.
enum SeeClass { SEE_PAWN, SEE_MINOR, SEE_ROOK, SEE_QUEEN, SEE_KING, SEE_CLASSES };
constexpr uint8_t see_class[16] = {0,        SEE_KING, SEE_QUEEN, SEE_ROOK,  SEE_MINOR, SEE_MINOR,
                                   SEE_PAWN, SEE_KING, SEE_QUEEN, SEE_ROOK,  SEE_MINOR, SEE_MINOR,
                                   SEE_PAWN, 0,        0,         0};

// A side has at most 16 men, and each joins at most once.
struct Bearers {
  uint8_t square[SEE_CLASSES][16];
  uint8_t head[SEE_CLASSES] = {}, tail[SEE_CLASSES] = {};
  unsigned present = 0;  // bit per class with men still to come

  void add(Square s, int code) {
    const int c = see_class[code];
    if (tail[c] < 16) square[c][tail[c]++] = uint8_t(s);
    present |= 1u << c;
  }
  Square take() {
    const int c = __builtin_ctz(present);
    const Square s = square[c][head[c]++];
    if (head[c] == tail[c]) present &= ~(1u << c);
    return s;
  }
};

// Which lines a man slides along: bit 0 straight ones, bit 1 diagonals.
constexpr uint8_t slides[16] = {0, 0, 3, 1, 2, 0, 0, 0, 3, 1, 2, 0, 0, 0, 0, 0};
constexpr Square NO_MAN = -1;

}  // namespace

template <bool HW>
[[gnu::always_inline]] inline int Position::see_with(Move move) const {
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move);
  if (piece_color[m] > BLACK) return 0;
  const int us = piece_color[m], them = 1 - us;
  const int t64 = sq64(t);
  const uint64_t from_bit = square_bit(f);
  const uint64_t* men = piece_masks;

  // The exchange takes the cheapest man each time, of either side in turn.
  // Counting the bearers of each value class per side is enough when no man
  // comes in behind another, and also when each that does is of the same
  // side as the man it stands behind and worth at least as much: then it
  // would never be wanted before that man has gone, and which of two equal
  // men goes first cannot change the values taken. Any other man behind a
  // bearer makes the joining order matter, and the exchange is played out
  // in order (see_in_order).
  //
  // The men bearing on t: the mover's square counts as empty once the mover
  // has gone (for a move of the side to move), so a slider behind it bears.
  // The mover's square is always the first on its line from t.
  const uint64_t occ = us == player ? occupied & ~from_bit : occupied;
  const uint64_t queens = men[WQUEEN] | men[BQUEEN];
  const uint64_t straight_men = men[WROOK] | men[BROOK] | queens;
  const uint64_t diagonal_men = men[WBISHOP] | men[BBISHOP] | queens;
  const uint64_t bearers =
      ((step_attacks.pawn[BLACK][t64] & men[WPAWN]) | (step_attacks.pawn[WHITE][t64] & men[BPAWN]) |
       (step_attacks.knight[t64] & (men[WKNIGHT] | men[BKNIGHT])) |
       (step_attacks.king[t64] & (men[WKING] | men[BKING])) | (rook_reach(occ, t64) & straight_men) |
       (bishop_reach(occ, t64) & diagonal_men)) &
      ~from_bit;
  // Nothing of the other side bears on t: the capture stands.
  if (!(bearers & side_masks[them])) return see_value[x] * 100;
  // The men behind: a slider on a line through t, not bearing, with only
  // men already joined between it and t comes in behind the nearest of them
  // to it (its line never runs through the mover's square, which is always
  // the first on its line from t). Those nearer to t are settled first.
  uint64_t joined = bearers;
  uint64_t pending = ((straight_men & open_reach.straight[t64]) | (diagonal_men & open_reach.diagonal[t64])) &
                     ~bearers & ~from_bit;
  for (bool found = pending != 0; found;) {
    found = false;
    for (uint64_t b = pending; b; b &= b - 1) {
      const int s64 = low_index(b);
      const uint64_t front = between_masks.between[t64][s64] & occ;
      if (front & ~joined) continue;
      const int a64 = s64 > t64 ? high_index(front) : low_index(front);
      const int c = board[sq88(s64)], a = board[sq88(a64)];
      if (piece_color[c] != piece_color[a] || see_class[c] < see_class[a]) return see_in_order(move);
      joined |= uint64_t(1) << s64;
      pending &= ~(uint64_t(1) << s64);
      found = true;
    }
  }
  // Men per side and value class, one nibble per class (a class never holds
  // more than 15).
  uint32_t count[2];
  if constexpr (HW) {
    const uint64_t pawns = joined & (men[WPAWN] | men[BPAWN]);
    const uint64_t minors = joined & (men[WKNIGHT] | men[BKNIGHT] | men[WBISHOP] | men[BBISHOP]);
    const uint64_t rooks = joined & (men[WROOK] | men[BROOK]);
    const uint64_t joined_queens = joined & queens;
    const uint64_t kings = joined & (men[WKING] | men[BKING]);
    for (int side = WHITE; side <= BLACK; side++) {
      const uint64_t own = side_masks[side];
      count[side] = uint32_t(__builtin_popcountll(pawns & own)) |
                    uint32_t(__builtin_popcountll(minors & own)) << (4 * SEE_MINOR) |
                    uint32_t(__builtin_popcountll(rooks & own)) << (4 * SEE_ROOK) |
                    uint32_t(__builtin_popcountll(joined_queens & own)) << (4 * SEE_QUEEN) |
                    uint32_t((kings & own) != 0) << (4 * SEE_KING);
    }
  } else {
    count[WHITE] = count[BLACK] = 0;
    for (uint64_t b = joined; b; b &= b - 1) {
      const int c = board[sq88(low_index(b))];
      count[piece_color[c]] += 1u << (4 * see_class[c]);
    }
  }

  // The gain list folded from the end is a chain of alternating choices:
  // the mover's side keeps the lowest balance the other side can force, the
  // other side the highest. Folding it from the front keeps the bounds
  // [low, high] of the result; once a balance falls outside them the rest
  // of the exchange cannot change it, and the evaluator stops there.
  constexpr int class_value[SEE_CLASSES] = {1, 3, 5, 9, 99};
  int balance = see_value[x];  // for the mover's side, if the exchange stops now
  int high = balance, low = -SCORE_INFINITY;
  int on_target = see_value[m];
  // Both sides' turns in one pass, the other side's first; a side with no
  // man left ends the exchange, the last capture standing.
  uint32_t mine = count[us], theirs = count[them];
  for (;;) {
    if (!theirs) return high * 100;
    balance -= on_target;
    if (balance >= high) return high * 100;
    if (balance > low) low = balance;
    int c = __builtin_ctz(theirs) >> 2;
    theirs -= 1u << (4 * c);
    on_target = class_value[c];
    if (!mine) return low * 100;
    balance += on_target;
    if (balance <= low) return low * 100;
    if (balance < high) high = balance;
    c = __builtin_ctz(mine) >> 2;
    mine -= 1u << (4 * c);
    on_target = class_value[c];
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The counts by one instruction each, where the processor has it.
[[gnu::target("popcnt"), gnu::flatten]] int Position::see_popcnt(Move move) const { return see_with<true>(move); }
int Position::see(Move move) const { return cpu_has_popcnt ? see_popcnt(move) : see_with<false>(move); }
#else
int Position::see(Move move) const { return see_with<false>(move); }
#endif
int Position::see_portable(Move move) const { return see_with<false>(move); }

// The exchange with x-rays: every bearer queued by value class in joining
// order, and the men behind a capturer joining as it goes.
[[gnu::noinline]] int Position::see_in_order(Move move) const {
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move);
  const int us = piece_color[m], them = 1 - us;
  const int t64 = sq64(t);
  const uint64_t from_bit = square_bit(f);

  // The men bearing on t directly, in joining order: pawns (t - 17 before
  // t - 15, t + 15 before t + 17: the lower square first), knights, the
  // first man on each line, the kings. Knights take no line with them, so
  // their order among themselves cannot matter.
  Bearers lists[2];
  // The man found first on line d (of LINE_DIRS) joins when it slides along
  // that line. The board is never changed: captured men stay where they
  // were, and the mover's square stops a walk without joining. Always
  // inlined: each call has a fixed line, and a call costs more than the test.
  auto join = [&](Square s, int d) __attribute__((always_inline)) {
    if (s == NO_MAN || s == f) return;
    const int c = board[s];
    if (slides[c] & (d < 4 ? 1 : 2)) lists[piece_color[c]].add(s, c);
  };
  auto join_behind = [&](Square from, int d) __attribute__((always_inline)) { join(first_on_line(occupied, from, d), d); };

  const uint64_t* men = piece_masks;
  for (uint64_t bits = step_attacks.pawn[BLACK][t64] & men[WPAWN] & ~from_bit; bits; bits &= bits - 1)
    lists[WHITE].add(sq88(low_index(bits)), WPAWN);
  for (uint64_t bits = step_attacks.pawn[WHITE][t64] & men[BPAWN] & ~from_bit; bits; bits &= bits - 1)
    lists[BLACK].add(sq88(low_index(bits)), BPAWN);
  for (uint64_t bits = step_attacks.knight[t64] & men[WKNIGHT] & ~from_bit; bits; bits &= bits - 1)
    lists[WHITE].add(sq88(low_index(bits)), WKNIGHT);
  for (uint64_t bits = step_attacks.knight[t64] & men[BKNIGHT] & ~from_bit; bits; bits &= bits - 1)
    lists[BLACK].add(sq88(low_index(bits)), BKNIGHT);
  // Sliders on the lines through t, of either side: only they can join by a
  // line, now or by an x-ray later.
  const uint64_t queens = men[WQUEEN] | men[BQUEEN];
  const uint64_t straight_men = (men[WROOK] | men[BROOK] | queens) & open_reach.straight[t64];
  const uint64_t diagonal_men = (men[WBISHOP] | men[BBISHOP] | queens) & open_reach.diagonal[t64];
  // Only a line with a slider somewhere on it can bring one in, now or
  // behind a capturer later: the others are never scanned.
  auto line_men = [&](int d) __attribute__((always_inline)) { return d < 4 ? straight_men : diagonal_men; };
  auto join_behind_if = [&](Square from, int d) __attribute__((always_inline)) {
    if (line_rays.ray[sq64(from)][d] & line_men(d)) join_behind(from, d);
  };
  {
    // All eight lines from t at once, unrolled: the scan direction of each
    // is then fixed.
    const uint64_t* rays = line_rays.ray[sq64(t)];
    auto nearest = [&](int d) -> Square {
      const uint64_t bits = rays[d] & occupied;
      if (!bits) return NO_MAN;
      return sq88(LINE_DIRS[d] > 0 ? __builtin_ctzll(bits) : 63 - __builtin_clzll(bits));
    };
    auto join_nearest = [&](int d) __attribute__((always_inline)) {
      if (rays[d] & line_men(d)) join(nearest(d), d);
    };
    if (straight_men) {
      join_nearest(0);
      join_nearest(1);
      join_nearest(2);
      join_nearest(3);
    }
    if (diagonal_men) {
      join_nearest(4);
      join_nearest(5);
      join_nearest(6);
      join_nearest(7);
    }
  }
  if (step_attacks.king[t64] & men[WKING] & ~from_bit) lists[WHITE].add(king_square(WHITE), WKING);
  if (step_attacks.king[t64] & men[BKING] & ~from_bit) lists[BLACK].add(king_square(BLACK), BKING);
  // The man behind the mover joins once the mover has gone, if it moves.
  if ((straight_men | diagonal_men) && us == player && attack_table[f - t].step) join_behind_if(f, line_rays.dir_index[17 + attack_table[f - t].step]);

  // The gain list folded from the end is a chain of alternating choices:
  // the mover's side keeps the lowest balance the other side can force, the
  // other side the highest. Folding it from the front keeps the bounds
  // [low, high] of the result; once a balance falls outside them the rest
  // of the exchange cannot change it, and the evaluator stops there.
  int balance = see_value[x];  // for the mover's side, if the exchange stops now
  int high = balance, low = -SCORE_INFINITY;
  int on_target = see_value[m];
  int side = them;
  while (lists[side].present) {
    if (side == them) {
      balance -= on_target;
      if (balance >= high) return high * 100;
      if (balance > low) low = balance;
    } else {
      balance += on_target;
      if (balance <= low) return low * 100;
      if (balance < high) high = balance;
    }
    const Square a = lists[side].take();
    on_target = see_value[board[a]];
    // X-ray: a slider behind the capturer now bears on the target.
    if (const int step = attack_table[a - t].step; step && (straight_men | diagonal_men)) join_behind_if(a, line_rays.dir_index[17 + step]);
    side = 1 - side;
  }
  // The last capture stands: its side's bound is the result.
  return (side == us ? low : high) * 100;
}

int Position::see_bound(Move move) const {
  return piece_color[move_piece(move)] > BLACK ? 0 : see_value[move_captured(move)] * 100;
}
