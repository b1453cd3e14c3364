// Move validity for moves that come from elsewhere (hash table, killers,
// the principal variation), and the static exchange evaluator.
#include "board/searcher.h"

namespace {

constexpr int see_value[16] = {0, 99, 9, 5, 3, 3, 1, 99, 9, 5, 3, 3, 1, 0, 0, 0};

// The lines from the target, in the order their first men join, and the bit
// of each direction, indexed by 17 + step.
constexpr int SEE_DIRS[8] = {16, -16, 1, -1, 17, 15, -15, -17};
struct SeeDirBits {
  int bit[35];
  constexpr SeeDirBits() : bit() {
    for (int i = 0; i < 8; i++) bit[17 + SEE_DIRS[i]] = 1 << i;
  }
  constexpr int operator[](int index) const { return bit[index]; }
};
constexpr SeeDirBits SEE_DIR_BIT;

inline bool path_empty(const int* board, Square from, Square to) {
  int step = attack_table[to - from].step;
  Square s = from + step;
  while (s != to && board[s] == EMPTY) s += step;
  return s == to;
}

}  // namespace

int Searcher::is_pseudo_legal(Move move) const {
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
  if (move & MOVE_CASTLE) {
    if (player == WHITE) {
      if (attacked(BLACK, E1)) return 0;
      if (move == CASTLE_MOVE_WK)
        return (castle & CASTLE_WK) && board[F1] == EMPTY && board[G1] == EMPTY &&
               !attacked(BLACK, F1) && !attacked(BLACK, G1);
      if (move == CASTLE_MOVE_WQ)
        return (castle & CASTLE_WQ) && board[B1] == EMPTY && board[C1] == EMPTY &&
               board[D1] == EMPTY && !attacked(BLACK, C1) && !attacked(BLACK, D1);
      return 0;
    }
    if (attacked(WHITE, E8)) return 0;
    if (move == CASTLE_MOVE_BK)
      return (castle & CASTLE_BK) && board[F8] == EMPTY && board[G8] == EMPTY &&
             !attacked(WHITE, F8) && !attacked(WHITE, G8);
    if (move == CASTLE_MOVE_BQ)
      return (castle & CASTLE_BQ) && board[B8] == EMPTY && board[C8] == EMPTY &&
             board[D8] == EMPTY && !attacked(WHITE, C8) && !attacked(WHITE, D8);
    return 0;
  }
  if (!(piece_mask[m] & attack_table[t - f].flags)) return 0;
  if (kind == KING || kind == KNIGHT) return 1;
  return path_empty(board, f, t);
}

namespace {

// Squares of one side's men that bear on the target, in the order found.
struct AttackerList {
  Square sq[32];
  int n = 0;
  void add(Square s) {
    if (n < 32) sq[n++] = s;
  }
};

}  // namespace

int Searcher::see(Move move) const {
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move);
  if (piece_color[m] > BLACK) return 0;
  AttackerList lists[2];

  // The first man on a line from the target joins when it slides that way.
  auto line_man = [&](Square from, int step, int kind_bit) {
    Square s = from + step;
    while (board[s] == EMPTY) s += step;
    if (s == f) return;
    int c = board[s];
    if (piece_color[c] < 2 && (piece_mask[c] & kind_bit)) lists[piece_color[c]].add(s);
  };
  constexpr int STRAIGHT = 0x02 | 0x04, DIAGONAL = 0x02 | 0x08;

  if (t - 17 != f && board[t - 17] == WPAWN) lists[WHITE].add(t - 17);
  if (t - 15 != f && board[t - 15] == WPAWN) lists[WHITE].add(t - 15);
  if (t + 15 != f && board[t + 15] == BPAWN) lists[BLACK].add(t + 15);
  if (t + 17 != f && board[t + 17] == BPAWN) lists[BLACK].add(t + 17);
  for (int side = 0; side < 2; side++)
    for (const PieceNode* n = plist[WKNIGHT + 6 * side]; n; n = n->next)
      if (n->square != f && (attack_table[t - n->square].flags & 0x10)) lists[side].add(n->square);
  // Directions from the target in which a slider of each side stands on a
  // line it moves along: only those can end in a man that joins. A side
  // with no man at all on the target leaves the capture at the captured
  // man's value, with no exchange to play out.
  int dirs[2] = {0, 0};
  for (int side = 0; side < 2; side++)
    for (int code = WQUEEN + 6 * side; code <= WBISHOP + 6 * side; code++)
      for (const PieceNode* n = plist[code]; n; n = n->next) {
        const AttackEntry& e = attack_table[t - n->square];
        if (e.flags & piece_mask[code]) dirs[side] |= SEE_DIR_BIT[17 - e.step];
      }
  {
    const int them = 1 - piece_color[m];
    const Square k = plist[WKING + 6 * them]->square;
    if (lists[them].n == 0 && dirs[them] == 0 && !(k != f && (attack_table[t - k].flags & 0x01)))
      return see_value[x] * 100;
  }
  const int lines = dirs[0] | dirs[1];
  for (int i = 0; i < 8; i++)
    if (lines & (1 << i)) line_man(t, SEE_DIRS[i], i < 4 ? STRAIGHT : DIAGONAL);
  for (int side = 0; side < 2; side++) {
    Square k = plist[WKING + 6 * side]->square;
    if (k != f && (attack_table[t - k].flags & 0x01)) lists[side].add(k);
  }

  // The man behind the mover joins once the mover has gone.
  if (piece_color[m] == player) {
    int step = attack_table[f - t].step;
    if (step) line_man(f, step, (step == 16 || step == -16 || step == 1 || step == -1) ? STRAIGHT : DIAGONAL);
  }

  int gain[40];
  int n = 0;
  gain[0] = see_value[x];
  int on_target = see_value[m];
  int side = 1 - piece_color[m];
  while (side < 2 && lists[side].n > 0 && n < 39) {
    n++;
    gain[n] = on_target - gain[n - 1];
    AttackerList& list = lists[side];
    int best = 0;
    for (int i = 1; i < list.n; i++)
      if (see_value[board[list.sq[i]]] < see_value[board[list.sq[best]]]) best = i;
    Square a = list.sq[best];
    on_target = see_value[board[a]];
    for (int i = best + 1; i < list.n; i++) list.sq[i - 1] = list.sq[i];
    list.n--;
    // X-ray: a slider behind the capturer now bears on the target.
    int step = attack_table[a - t].step;
    if (step) line_man(a, step, (step == 16 || step == -16 || step == 1 || step == -1) ? STRAIGHT : DIAGONAL);
    side = 1 - side;
  }
  for (; n > 0; n--)
    if (-gain[n] < gain[n - 1]) gain[n - 1] = -gain[n];
  return gain[0] * 100;
}
