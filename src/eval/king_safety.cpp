// King safety: attack units on the squares around the king, pawn shelter,
// pawn storm and open files, scaled by the attacker's remaining material.
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

using namespace evalt;

namespace {

constexpr int king_steps[8] = {1, -1, 16, -16, 15, -15, 17, -17};

template <int SIDE>
void king_safety(const Position& s, EvalScratch& x, EvalTerms& t) {
  constexpr int OTHER = 1 - SIDE;
  constexpr int PAWN = WPAWN + 6 * SIDE, BISHOP = WBISHOP + 6 * SIDE;
  constexpr int UP = SIDE == WHITE ? 16 : -16;
  const int enemy_material = s.piece_material[OTHER];
  if (s.man_count[WQUEEN + 6 * OTHER] == 0 || enemy_material <= 9) return;

  const Square k = s.king_square(SIDE);
  const int kf = file_of(k), kr = rank_of(k);
  const int rel = SIDE == WHITE ? kr : 7 - kr;

  // Attack units: squares the king alone defends count more, queen contact
  // attacks more still. A is the enemy's map, D our own; each class of
  // square is a mask, counted at once.
  const uint64_t* A = x.attack_map[OTHER];
  const uint64_t ring = step_attacks.king[sq64(k)];
  const uint64_t hit = ring & map_any(x, OTHER, 0xFF);
  const uint64_t king_only = x.attack_map[SIDE][0] & ~map_any(x, SIDE, 0xFE);
  const uint64_t others = map_any(x, OTHER, 0xFD);
  const uint64_t no_queen = hit & ~A[1], queen_alone = hit & A[1] & ~others,
                 queen_and_more = hit & A[1] & others;
  int V = bit_count(no_queen) + bit_count(no_queen & king_only) + 2 * bit_count(queen_alone) +
          bit_count(queen_alone & king_only) + 3 * bit_count(queen_and_more) +
          2 * bit_count(queen_and_more & king_only);
  // Which kinds attack there, or on the three squares two ranks ahead: the
  // bits of the bytes ORed together.
  uint64_t zone = hit;
  for (int step = 2 * UP - 1; step <= 2 * UP + 1; step++)
    if (on_board(k + step)) zone |= square_bit(k + step);
  unsigned attackers = 0;
  for (int b = 0; b < 8; b++)
    if (A[b] & zone) attackers |= 1u << b;

  if (enemy_material > 14) {
    // Shelter of a king on a wing: pawns on the rook, knight and bishop files.
    int U = 0, holes = 0;
    if (kf <= 2 || kf >= 5) {
      const int rook_file = kf <= 2 ? 0 : 7, knight_file = kf <= 2 ? 1 : 6,
                bishop_file = kf <= 2 ? 2 : 5;
      auto at = [&](int file, int rel_rank) {
        return s.board[make_square(SIDE == WHITE ? rel_rank : 7 - rel_rank, file)];
      };
      if (at(bishop_file, 1) == PAWN) U += 2;
      else if (at(bishop_file, 2) == PAWN || at(bishop_file, 3) == PAWN) U += 1;
      else holes |= 1;
      if (at(knight_file, 1) == PAWN) U += 4;
      else if (at(knight_file, 2) == PAWN) U += 2;
      else if (at(knight_file, 3) == PAWN) U += 1;
      else holes |= 2;
      if (at(rook_file, 1) == PAWN) U += 3;
      else if (at(rook_file, 2) == PAWN) U += 2;
      else if (at(rook_file, 3) == PAWN) U += 1;
      else holes |= 4;
      if (at(knight_file, 1) != PAWN) {
        // The fianchetto hole: weak unless covered by pawns or a bishop.
        if (at(bishop_file, 1) != PAWN) U -= 1;
        if (at(bishop_file, 2) != PAWN) U -= 2;
        if (piece_color[at(rook_file, 2)] == OTHER || piece_color[at(bishop_file, 2)] == OTHER) U -= 2;
        if (at(knight_file, 1) == BISHOP) U += 1;
      }
    }

    // Pawn storm, only against a king on the other wing from the enemy king.
    if (std::abs(kf - file_of(s.king_square(OTHER))) >= 3) {
      for (int f = kf - 1; f <= kf + 1; f++) {
        const unsigned ranks = x.pawn_ranks[OTHER][f + 1];  // files -1 and 8 are empty
        if (SIDE == WHITE) {
          int q = ranks ? low_bit(ranks) : 7;
          if (q <= kr + 1) q = 7;
          t.score[OTHER] += STORM_UNIT * (7 - q);
        } else {
          int q = ranks ? high_bit(ranks) : 0;
          if (q >= kr - 1) q = 0;
          t.score[OTHER] += STORM_UNIT * q;
        }
      }
    }

    if (!(x.all_pawn_files & (1 << kf))) t.score[OTHER] += KING_OPEN_FILE;
    if (kf > 0 && !(x.all_pawn_files & (1 << (kf - 1)))) t.score[OTHER] += KING_OPEN_NEIGHBOUR;
    if (kf < 7 && !(x.all_pawn_files & (1 << (kf + 1)))) t.score[OTHER] += KING_OPEN_NEIGHBOUR;

    t.score[SIDE] += SHELTER_UNIT * U + table_at(king_mid_pst, SIDE == WHITE ? k : k ^ 0x70);
    V += king_file_table[kf] + king_rank_table[rel] + shelter_hole_table[holes];
  }

  // Attacks matter less with little material behind them.
  int X = t.tropism[OTHER];
  if (attackers == MAP_QUEEN || enemy_material < 15) {
    V /= 2;
    X /= 2;
  } else if (enemy_material < 20) {
    V = V * 4 / 5;
    X = X * 4 / 5;
  } else if (!(attackers & 0x3C)) {
    V = V * 3 / 4;
    X = X * 3 / 4;
  }
  if (V > KING_DANGER_UNITS)
    x.eval_flags |= SIDE == WHITE ? EVAL_FLAG_WHITE_KING_DANGER : EVAL_FLAG_BLACK_KING_DANGER;
  if (V > KING_ATTACK_MAX) V = KING_ATTACK_MAX;
  const int scale = x.eval_params->king_safety_scale;
  t.score[OTHER] += king_attack_table.v[V] * scale / 100 + X * scale / 100;
}

}  // namespace

void eval_king_safety(const Position& s, EvalScratch& x, EvalTerms& t, int side) {
  if (side == WHITE) king_safety<WHITE>(s, x, t);
  else king_safety<BLACK>(s, x, t);
}
