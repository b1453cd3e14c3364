// Material, material imbalance, endgame scale factors and the mating of a
// bare king.
#include "board/position.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/eval_weights.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

using namespace evalt;

namespace {

constexpr bool light_square(Square s) { return ((file_of(s) + rank_of(s)) & 1) != 0; }

int count_of(const Position& s, int side, int white_code) { return s.man_count[white_code + 6 * side]; }

// A side's material and square sum: the running one, and with endgame piece
// values or square tables of their own, their difference blended in.
inline int pcsq_sum(const Position& s, int side) {
  if (!active_weights.blended_pcsq) [[likely]]
    return pcsq_value(s.pcsq_score[side]);
  return pcsq_value(s.pcsq_score[side]) + pcsq_endgame_shift(s, side);
}

// A pawn side whose pawns all stand on one rook file, with no piece or only a
// bishop that cannot cover the promotion square, cannot win against a king
// that reaches the corner (or blocks from the next file) unhindered.
bool rook_pawn_draw(const Position& s, int x) {
  const int y = 1 - x;
  const PieceNode* n = s.plist[WPAWN + 6 * x];
  if (!n) return false;
  const int file = file_of(n->square);
  if (file != 0 && file != 7) return false;
  int front = rank_of(n->square);  // most advanced rank from White's view
  for (; n; n = n->next) {
    if (file_of(n->square) != file) return false;
    int r = rank_of(n->square);
    if (x == WHITE ? r > front : r < front) front = r;
  }
  const int promo_rank = x == WHITE ? 7 : 0;
  const Square promo = make_square(promo_rank, file);
  if (s.piece_material[x] != 0) {
    if (s.piece_material[x] != 3 || count_of(s, x, WBISHOP) != 1) return false;
    if (light_square(s.plist[WBISHOP + 6 * x]->square) == light_square(promo)) return false;
  }
  const Square k = s.king_square(y);
  const int kf = file_of(k), kr = rank_of(k);
  const int side_file = file == 0 ? 1 : 6;
  const bool in_corner = std::abs(kf - file) <= 1 && std::abs(kr - promo_rank) <= 1;
  const bool blocks_beside = kf == side_file && (x == WHITE ? kr > front : kr < front);
  if (!in_corner && !blocks_beside) return false;
  // A defending pawn beside the rook pawns could be forced to let them through.
  const int y_pawn = WPAWN + 6 * y;
  if (x == WHITE) {
    for (int r = front; r <= 6; r++)
      if (s.board[make_square(r, side_file)] == y_pawn) return false;
  } else {
    for (int r = front; r >= 1; r--)
      if (s.board[make_square(r, side_file)] == y_pawn) return false;
  }
  return true;
}

// Score of a side with mating material against a bare king, from the mating
// side's view: bring the kings together and push the lone king to the edge
// (for bishop and knight: to a corner of the bishop's colour).
int lone_king_value(const Position& s, const EvalWeights& w, int x) {
  const int k = 1 - x;
  const Square lone = s.king_square(k);
  int value = pcsq_sum(s, x) - pcsq_sum(s, k) + w.lone_king[0] - w.lone_king[1] * king_distance(s.king_square(x), lone);
  if (s.piece_material[x] == 6 && s.pawn_count[x] == 0) {
    if (count_of(s, x, WKNIGHT) == 2) return 0;
    if (count_of(s, x, WBISHOP) == 1) {
      Square b = s.plist[WBISHOP + 6 * x]->square;
      Square corner_sq = light_square(b) ? lone : make_square(rank_of(lone), 7 - file_of(lone));
      return value - square_weight(w.kbnk_table, corner_sq);
    }
  }
  return value - square_weight(w.king_end_pst, lone);
}

// Material with the imbalance bonuses, White minus Black, into score; 0.
int imbalance(const Position& s, const EvalScratch& scratch, int& score) {
  const int* M = s.piece_material;
  // Imbalance: trading down helps the side ahead; minor pieces beat pawns;
  // queen power against none is worth a little extra (also with two queens).
  const int E = scratch.eval_params->exchange_bonus;
  const EvalWeights& w = *scratch.weights;
  const int* rule = w.exchange_rules;  // in halves of E
  const int d = M[WHITE] - M[BLACK];
  const int minors_w = s.man_count[WKNIGHT] + s.man_count[WBISHOP];
  const int minors_b = s.man_count[BKNIGHT] + s.man_count[BBISHOP];
  const int m = minors_w - minors_b;
  int bonus[2] = {0, 0};
  if (d >= 5) bonus[WHITE] += rule[0] * E / 2;
  else if (d <= -5) bonus[BLACK] += rule[0] * E / 2;
  else if (d >= 3) bonus[WHITE] += rule[1] * E / 2;
  else if (d <= -3) bonus[BLACK] += rule[1] * E / 2;
  else if (m >= 2) bonus[WHITE] += rule[2] * E / 2;
  else if (m <= -2) bonus[BLACK] += rule[2] * E / 2;
  else if (d == 2) bonus[WHITE] += rule[3] * E / 2;
  else if (d == -2) bonus[BLACK] += rule[3] * E / 2;
  if (s.man_count[WQUEEN] > 0 && s.man_count[BQUEEN] == 0) bonus[WHITE] += rule[4] * E / 2;
  else if (s.man_count[BQUEEN] > 0 && s.man_count[WQUEEN] == 0) bonus[BLACK] += rule[4] * E / 2;

  for (int x = WHITE; x <= BLACK; x++) {
    const int y = 1 - x;
    if (count_of(s, x, WBISHOP) < 2) continue;
    const int pair = w.bishop_pair[count_of(s, y, WBISHOP) ? 0 : count_of(s, y, WKNIGHT) ? 1 : 2];
    const int scale = scratch.eval_params->bishop_pair_scale;  // mostly 100: no division then
    bonus[x] += scale == 100 ? pair : pair * scale / 100;
  }
  score = (pcsq_sum(s, WHITE) + bonus[WHITE]) - (pcsq_sum(s, BLACK) + bonus[BLACK]);
  return 0;
}

// The scale rules and the bare king, for the material where one may apply;
// out of line so that the usual case stays short.
[[gnu::noinline]] int endgame_material(const Position& s, EvalScratch& scratch, int& score, int& white_scale,
                                       int& black_scale) {
  const int* M = s.piece_material;
  const int* P = s.pawn_count;
  int scale[2] = {white_scale, black_scale};
  const int* kept = scratch.weights->endgame_scales;  // in eighths
  for (int x = WHITE; x <= BLACK; x++) {
    const int y = 1 - x;
    const int knights = count_of(s, x, WKNIGHT);
    // Bare minor piece or two knights without pawns cannot force mate.
    if (P[x] == 0 && (M[x] <= 3 || (M[x] == 6 && knights == 2))) scale[x] = 0;
    if (rook_pawn_draw(s, x)) scale[x] = 0;
    // Without pawns a small material edge is rarely enough.
    if (P[x] == 0 && M[x] <= 13 && M[x] >= M[y] && M[x] - M[y] <= 3) {
      if (M[x] == 6 && count_of(s, x, WBISHOP) == 2 && count_of(s, y, WKNIGHT) == 1)
        scale[x] = scale[x] * kept[0] / FULL_SCALE;
      else
        scale[x] = scale[x] * kept[1] / FULL_SCALE;
    }
    // One pawn and no more pieces than the defender.
    if (P[x] == 1 && M[x] <= 13 && M[x] <= M[y]) {
      if (M[x] == 3 || (M[x] == 6 && knights == 2))
        scale[x] = scale[x] * kept[2] / FULL_SCALE;
      else if (M[y] - M[x] >= 3)
        scale[x] = scale[x] * kept[3] / FULL_SCALE;
    }
  }
  // Opposite-coloured bishops.
  if (M[WHITE] + M[BLACK] <= 16 && M[WHITE] == M[BLACK] && s.man_count[WBISHOP] == 1 &&
      s.man_count[BBISHOP] == 1 && std::abs(P[WHITE] - P[BLACK]) <= 2 &&
      light_square(s.plist[WBISHOP]->square) != light_square(s.plist[BBISHOP]->square)) {
    for (int x = WHITE; x <= BLACK; x++)
      if (P[x] >= P[1 - x]) scale[x] = scale[x] * kept[M[WHITE] + M[BLACK] == 6 ? 4 : 5] / FULL_SCALE;
  }
  white_scale = scale[WHITE];
  black_scale = scale[BLACK];

  // Bare king against enough material to mate.
  for (int x = WHITE; x <= BLACK; x++) {
    const int k = 1 - x;
    if (P[k] == 0 && M[k] == 0 && M[x] >= LONE_KING_MIN_MATERIAL) {
      int value = lone_king_value(s, *scratch.weights, x);
      score = s.player == x ? value : -value;
      return 1;
    }
  }

  return imbalance(s, scratch, score);
}

}  // namespace

int eval_material(const Position& s, EvalScratch& scratch, int& score, int& white_scale, int& black_scale) {
  const int* M = s.piece_material;
  scratch.eval_params = phase_params(s);
  scratch.weights = &weights_for_material(M[WHITE] + M[BLACK]);

  const int* P = s.pawn_count;
  // With two pawns and more than a minor piece a side, and more than 16
  // piece material in all, no scale rule and no bare king applies.
  if (P[WHITE] >= 2 && P[BLACK] >= 2 && M[WHITE] > 3 && M[BLACK] > 3 && M[WHITE] + M[BLACK] > 16) [[likely]]
    return imbalance(s, scratch, score);
  return endgame_material(s, scratch, score, white_scale, black_scale);
}
