// The piece pass of the full evaluation: mobility, outposts, pins, rook and
// queen files and ranks, tropism, and the attack maps all of them build.
// Order matters: each safe-square test reads the enemy map as filled so far,
// so kinds run White then Black, knights, bishops, rooks, queens.
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/piece_terms.h"

using namespace evalt;

namespace {

constexpr int knight_steps[8] = {14, -14, 18, -18, 31, -31, 33, -33};
constexpr int diagonal_steps[4] = {17, -17, 15, -15};
constexpr int straight_steps[4] = {16, -16, 1, -1};

template <int SIDE>
void knights(const Position& s, EvalScratch& x, EvalTerms& t) {
  using S = SideCodes<SIDE>;
  uint8_t* ours = side_map(x, SIDE);
  const uint8_t* theirs = side_map(x, S::OTHER);
  const Square enemy_king = s.king_square(S::OTHER);
  // A local copy: stores into the byte maps could alias s.board, which the
  // compiler would otherwise reload after every one of them.
  const int* const board = s.board;
  for (const PieceNode* n = s.plist[S::KNIGHT]; n; n = n->next) {
    const Square sq = n->square;
    int moves = 0, safe = 0;
    for (int step : knight_steps) {
      const Square to = sq + step;
      ours[to] += MAP_MINOR;  // off-board targets land in the map margin
      if (board[to] == EMPTY) {
        moves++;
        if (!(theirs[to] & BY_PAWN)) safe++;
      }
    }
    t.mobility[SIDE] += moves + 2 * safe - low_safety_penalty(safe, S::rel_rank(sq));
    if (int v = table_at(outpost_table, S::view(sq)))
      t.score[SIDE] += outpost<SIDE>(x, sq64(sq), v, (ours[sq] & BY_PAWN) != 0);
    t.tropism[SIDE] += tropism_table[king_distance(sq, enemy_king)];
  }
}

template <int SIDE>
void bishops(const Position& s, EvalScratch& x, EvalTerms& t) {
  using S = SideCodes<SIDE>;
  uint8_t* ours = side_map(x, SIDE);
  const uint8_t* theirs = side_map(x, S::OTHER);
  const Square enemy_king = s.king_square(S::OTHER);
  // A local copy: stores into the byte maps could alias s.board, which the
  // compiler would otherwise reload after every one of them.
  const int* const board = s.board;
  for (const PieceNode* n = s.plist[S::BISHOP]; n; n = n->next) {
    const Square sq = n->square;
    int moves = 0, safe = 0;
    for (int step : diagonal_steps) {
      Square to = sq + step;
      for (; board[to] == EMPTY; to += step) {
        ours[to] += MAP_MINOR;
        moves++;
        if (!(theirs[to] & BY_PAWN)) safe++;
      }
      const int hit = board[to];
      if (hit == EDGE) continue;
      ours[to] += MAP_MINOR;
      if (hit == S::QUEEN) {
        for (to += step; board[to] == EMPTY; to += step) ours[to] += MAP_MINOR;
      } else if (hit == S::E_KNIGHT || hit == S::E_ROOK || hit == S::E_QUEEN) {
        do to += step;
        while (board[to] == EMPTY);
        const int behind = board[to];
        if (behind == S::E_KING || behind == S::E_QUEEN || behind == S::E_ROOK)
          t.score[S::OTHER] -= PIN_PENALTY;
      }
    }
    t.mobility[SIDE] += 2 * moves + 3 * safe - low_safety_penalty(safe, S::rel_rank(sq));
    if (int v = table_at(outpost_table, S::view(sq)) / 2)
      t.score[SIDE] += outpost<SIDE>(x, sq64(sq), v, (ours[sq] & BY_PAWN) != 0);
    t.tropism[SIDE] += tropism_table[king_distance(sq, enemy_king)];
  }
}

template <int SIDE>
void rooks(const Position& s, EvalScratch& x, EvalTerms& t) {
  using S = SideCodes<SIDE>;
  uint8_t* ours = side_map(x, SIDE);
  const uint8_t* theirs = side_map(x, S::OTHER);
  const Square enemy_king = s.king_square(S::OTHER);
  // A local copy: stores into the byte maps could alias s.board, which the
  // compiler would otherwise reload after every one of them.
  const int* const board = s.board;
  for (const PieceNode* n = s.plist[S::ROOK]; n; n = n->next) {
    const Square sq = n->square;
    int moves = 0, safe = 0;
    for (int step : straight_steps) {
      Square to = sq + step;
      for (; board[to] == EMPTY; to += step) {
        ours[to] += MAP_ROOK;
        moves++;
        if (!(theirs[to] & BY_MINOR_OR_LESS)) safe++;
      }
      const int hit = board[to];
      if (hit == EDGE) continue;
      ours[to] += MAP_ROOK;
      if (hit == S::QUEEN || hit == S::ROOK) {
        for (to += step; board[to] == EMPTY; to += step) ours[to] += MAP_ROOK;
      } else if (hit == S::E_QUEEN || hit == S::E_BISHOP || hit == S::E_KNIGHT) {
        do to += step;
        while (board[to] == EMPTY);
        if (board[to] == S::E_KING || board[to] == S::E_QUEEN) t.score[S::OTHER] -= PIN_PENALTY;
      }
    }
    t.mobility[SIDE] += moves + 2 * safe - low_safety_penalty(safe, S::rel_rank(sq));

    rook_placement<SIDE>(s, x, t, sq, enemy_king, tropism_pairs.v[sq64(sq)][sq64(enemy_king)],
                         is_endgame(s));
  }
}

template <int SIDE>
void queens(const Position& s, EvalScratch& x, EvalTerms& t) {
  using S = SideCodes<SIDE>;
  uint8_t* ours = side_map(x, SIDE);
  const uint8_t* theirs = side_map(x, S::OTHER);
  const Square enemy_king = s.king_square(S::OTHER);
  // A local copy: stores into the byte maps could alias s.board, which the
  // compiler would otherwise reload after every one of them.
  const int* const board = s.board;
  for (const PieceNode* n = s.plist[S::QUEEN]; n; n = n->next) {
    const Square sq = n->square;
    int moves = 0, safe = 0;
    for (int step : straight_steps) {
      Square to = sq + step;
      for (; board[to] == EMPTY; to += step) {
        ours[to] += MAP_QUEEN;
        moves++;
        if (!(theirs[to] & BY_ROOK_OR_LESS)) safe++;
      }
      const int hit = board[to];
      if (hit == EDGE) continue;
      ours[to] += MAP_QUEEN;
      if (hit == S::QUEEN || hit == S::ROOK) {
        for (to += step; board[to] == EMPTY; to += step) ours[to] += MAP_ROOK;
      } else if (hit == S::E_BISHOP || hit == S::E_KNIGHT) {
        do to += step;
        while (board[to] == EMPTY);
        if (board[to] == S::E_KING) t.score[S::OTHER] -= PIN_PENALTY;
      }
    }
    for (int step : diagonal_steps) {
      Square to = sq + step;
      for (; board[to] == EMPTY; to += step) {
        ours[to] += MAP_QUEEN;
        moves++;
        if (!(theirs[to] & BY_PAWN)) safe++;
      }
      const int hit = board[to];
      if (hit == EDGE) continue;
      ours[to] += MAP_QUEEN;
      if (hit == S::QUEEN || hit == S::BISHOP) {
        for (to += step; board[to] == EMPTY; to += step) ours[to] += MAP_ROOK;
      } else if (hit == S::E_ROOK || hit == S::E_KNIGHT) {
        do to += step;
        while (board[to] == EMPTY);
        if (board[to] == S::E_KING) t.score[S::OTHER] -= PIN_PENALTY;
      }
    }
    const int r = S::rel_rank(sq);
    int mobility = moves / 2 + safe;
    if (safe == 0) mobility -= 10 + 10 * r;
    else if (safe == 1) mobility -= 5 + 5 * r;
    else if (safe == 2) mobility -= (5 * r + 5) / 2;
    t.mobility[SIDE] += mobility;
    if (on_seventh<SIDE>(s, x, sq)) t.seventh[SIDE] += SEVENTH_QUEEN_COUNT;
    t.tropism[SIDE] += tropism_table[king_distance(sq, enemy_king)];
  }
}

template <int SIDE>
int hanging_of(const Position& s, EvalScratch& x) {
  using S = SideCodes<SIDE>;
  const uint8_t* ours = side_map(x, SIDE);
  const uint8_t* theirs = side_map(x, S::OTHER);
  int count = 0;
  // A defended piece hangs to a cheaper attacker, an undefended one to any.
  auto test = [&](int code, uint8_t cheaper) {
    for (const PieceNode* n = s.plist[code]; n; n = n->next) {
      const Square sq = n->square;
      if (ours[sq] ? (theirs[sq] & cheaper) != 0 : theirs[sq] != 0) count++;
    }
  };
  test(S::KNIGHT, BY_PAWN);
  test(S::BISHOP, BY_PAWN);
  test(S::ROOK, BY_MINOR_OR_LESS);
  test(S::QUEEN, BY_ROOK_OR_LESS);
  return count > 15 ? 15 : count;
}

}  // namespace

// Out of line: inlined into evaluate, the long function costs more
// instructions than the call saves (about 2% of a search).
[[gnu::noinline]] void eval_pieces(const Position& s, EvalScratch& x, EvalTerms& t) {
  knights<WHITE>(s, x, t);
  knights<BLACK>(s, x, t);
  bishops<WHITE>(s, x, t);
  bishops<BLACK>(s, x, t);
  rooks<WHITE>(s, x, t);
  rooks<BLACK>(s, x, t);
  queens<WHITE>(s, x, t);
  queens<BLACK>(s, x, t);
}

int count_hanging(const Position& s, EvalScratch& x) { return hanging_of<WHITE>(s, x) | (hanging_of<BLACK>(s, x) << 4); }
