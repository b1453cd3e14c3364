// King safety: attack units on the squares around the king, pawn shelter,
// pawn storm and open files, scaled by the attacker's remaining material.
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/eval_weights.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

using namespace evalt;

namespace {

// The three squares two ranks in front of a king of each side, by square index.
struct FrontSquares {
  Bitboard squares[2][64];
};
constexpr FrontSquares make_front_squares() {
  FrontSquares t{};
  for (int side = WHITE; side <= BLACK; side++)
    for (int i = 0; i < 64; i++) {
      const Square k = sq88(i);
      const int up = side == WHITE ? 32 : -32;
      for (int step = up - 1; step <= up + 1; step++)
        if (on_board(k + step)) t.squares[side][i] |= square_bit(k + step);
    }
  return t;
}
inline constexpr FrontSquares front_squares = make_front_squares();

// Shelter of a king of SIDE on the wing of the rook file ROOK_FILE (0 or 7):
// its pawns on the rook, knight and bishop files, the fianchetto hole. Adds
// to U and sets the holes bits (bishop, knight, rook file without a pawn).
template <int SIDE, int ROOK_FILE>
void shelter(const Position& s, const EvalWeights& w, int& U, int& holes) {
  constexpr int OTHER = 1 - SIDE;
  constexpr int PAWN = WPAWN + 6 * SIDE, BISHOP = WBISHOP + 6 * SIDE;
  constexpr int rook_file = ROOK_FILE, knight_file = ROOK_FILE == 0 ? 1 : 6, bishop_file = ROOK_FILE == 0 ? 2 : 5;
  auto at = [&](int file, int rel_rank) {
    return s.board[make_square(SIDE == WHITE ? rel_rank : 7 - rel_rank, file)];
  };
  const int* units = w.shelter_pawns;  // bishop file 2nd, 3rd-4th; knight file, rook file 2nd, 3rd, 4th
  if (at(bishop_file, 1) == PAWN) U += units[0];
  else if (at(bishop_file, 2) == PAWN || at(bishop_file, 3) == PAWN) U += units[1];
  else holes |= 1;
  if (at(knight_file, 1) == PAWN) U += units[2];
  else if (at(knight_file, 2) == PAWN) U += units[3];
  else if (at(knight_file, 3) == PAWN) U += units[4];
  else holes |= 2;
  if (at(rook_file, 1) == PAWN) U += units[5];
  else if (at(rook_file, 2) == PAWN) U += units[6];
  else if (at(rook_file, 3) == PAWN) U += units[7];
  else holes |= 4;
  if (at(knight_file, 1) != PAWN) {
    // The fianchetto hole: weak unless covered by pawns or a bishop.
    if (at(bishop_file, 1) != PAWN) U -= w.fianchetto[0];
    if (at(bishop_file, 2) != PAWN) U -= w.fianchetto[1];
    if (piece_color[at(rook_file, 2)] == OTHER || piece_color[at(bishop_file, 2)] == OTHER) U -= w.fianchetto[2];
    if (at(knight_file, 1) == BISHOP) U += w.fianchetto[3];
  }
}

template <int SIDE>
void king_safety(const Position& s, EvalScratch& x, EvalTerms& t) {
  constexpr int OTHER = 1 - SIDE;
  const int enemy_material = s.piece_material[OTHER];
  if (s.man_count[WQUEEN + 6 * OTHER] == 0 || enemy_material <= 9) return;

  const EvalWeights& w = *x.weights;
  const Square k = s.king_square(SIDE);
  const int kf = file_of(k), kr = rank_of(k);
  const int rel = SIDE == WHITE ? kr : 7 - kr;

  // Attack units: squares the king alone defends count more, queen contact
  // attacks more still. The six kinds of square (without the queen, the
  // queen alone, the queen and others; each defended by more than the king
  // or only by it) counted as the default units do: a square, one more when
  // only the king defends it, a queen one more, the queen with others one
  // more again and then once more when only the king defends.
  const EvalScratch::KingThreats& e = x.threats[OTHER];
  const Bitboard near = step_attacks.king[sq64(k)];
  const Bitboard king_only = ~x.threats[SIDE].beyond_king;
  const Bitboard attacked = near & (e.other | e.queen), queen = near & e.queen, both = queen & e.other;
  const int* u = w.king_attack_units;
  int V = u[0] * sparse_count(attacked) + (u[1] - u[0]) * sparse_count(attacked & king_only) +
          (u[2] - u[0]) * sparse_count(queen) + (u[4] - u[2]) * sparse_count(both) +
          (u[5] - u[4] - u[3] + u[2]) * sparse_count(both & king_only);
  // Zero with the default units: the set is then not counted.
  if (const int queen_king_only = u[3] - u[2] - u[1] + u[0]) V += queen_king_only * sparse_count(queen & king_only);
  // Who attacks there and two ranks in front: the queen alone, or rooks or minors.
  const Bitboard zone = near | front_squares.squares[SIDE][sq64(k)];
  const bool queen_alone = !(zone & e.other) && (zone & e.queen);
  const bool rooks_or_minors = (zone & e.rook_or_minor_bits) != 0;

  if (enemy_material > 14) {
    // Shelter of a king on a wing: pawns on the rook, knight and bishop files.
    int U = 0, holes = 0;
    if (kf <= 2) shelter<SIDE, 0>(s, w, U, holes);
    else if (kf >= 5) shelter<SIDE, 7>(s, w, U, holes);

    // Pawn storm, only against a king on the other wing from the enemy king.
    if (std::abs(kf - file_of(s.king_square(OTHER))) >= 3) {
      for (int f = kf - 1; f <= kf + 1; f++) {
        const Bitboard on_file = x.pawns[OTHER] & file_masks.file[f + 1];  // files -1 and 8 are empty
        if (SIDE == WHITE) {
          int q = on_file ? low_index(on_file) >> 3 : 7;
          if (q <= kr + 1) q = 7;
          t.score[OTHER] += w.pawn_storm[0] * (7 - q);
        } else {
          int q = on_file ? high_index(on_file) >> 3 : 0;
          if (q >= kr - 1) q = 0;
          t.score[OTHER] += w.pawn_storm[0] * q;
        }
      }
    }

    if (!(x.all_pawn_files & (1 << kf))) t.score[OTHER] += w.king_open_file[0];
    if (kf > 0 && !(x.all_pawn_files & (1 << (kf - 1)))) t.score[OTHER] += w.king_open_file[1];
    if (kf < 7 && !(x.all_pawn_files & (1 << (kf + 1)))) t.score[OTHER] += w.king_open_file[1];

    t.score[SIDE] += w.shelter_unit[0] * U + square_weight(w.king_mid_pst, SIDE == WHITE ? k : k ^ 0x70);
    V += w.king_file[kf] + w.king_rank[rel] + w.shelter_holes[holes];
  }

  // Attacks matter less with little material behind them.
  int X = t.tropism[OTHER];
  int kept = 100;  // percent
  if (queen_alone || enemy_material < 15) kept = w.king_attack_kept[0];
  else if (enemy_material < 20) kept = w.king_attack_kept[1];
  else if (!rooks_or_minors) kept = w.king_attack_kept[2];
  if (kept != 100) {
    // Units, tropism and the share are at least 0: divided unsigned.
    V = int(unsigned(V * kept) / 100u);
    X = int(unsigned(X * kept) / 100u);
  }
  if (V > KING_DANGER_UNITS)
    x.eval_flags |= SIDE == WHITE ? EVAL_FLAG_WHITE_KING_DANGER : EVAL_FLAG_BLACK_KING_DANGER;
  if (V > KING_ATTACK_MAX) V = KING_ATTACK_MAX;
  const int scale = x.eval_params->king_safety_scale;
  // Both products are at least 0: divided unsigned, without the sign fix.
  t.score[OTHER] += int(unsigned(w.king_attack[V] * scale) / 100u + unsigned(X * scale) / 100u);
}

}  // namespace

void eval_king_safety(const Position& s, EvalScratch& x, EvalTerms& t, int side) {
  if (side == WHITE) king_safety<WHITE>(s, x, t);
  else king_safety<BLACK>(s, x, t);
}
