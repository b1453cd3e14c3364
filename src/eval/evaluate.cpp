// The evaluation driver: cache, material, cheap pattern terms, the lazy cut,
// then the expensive pawn, piece and king terms.
#include "eval/evaluate.h"

#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/eval_weights.h"
#include "eval/personality.h"

using namespace evalt;

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Known blunders of piece placement, for SIDE (squares given for White and
// mirrored for Black). Returns SIDE's score, negative. Inlined, as the
// development terms: they run on every evaluation the cache does not answer.
template <int SIDE>
[[gnu::always_inline]] inline int patterns(const Position& s, const EvalWeights& w) {
  constexpr int KING = WKING + 6 * SIDE, ROOK = WROOK + 6 * SIDE, BISHOP = WBISHOP + 6 * SIDE,
                KNIGHT = WKNIGHT + 6 * SIDE, PAWN = WPAWN + 6 * SIDE;
  constexpr int E_PAWN = WPAWN + 6 * (1 - SIDE);
  // Read on the masks: one test covers the squares a pattern's man may stand on.
  auto bit = [](Square sq) { return square_bit(SIDE == WHITE ? sq : sq ^ 0x70); };
  const Bitboard* m = s.piece_masks;
  const Bitboard bishops = m[BISHOP], knights = m[KNIGHT], enemy_pawns = m[E_PAWN];
  int score = 0;

  if (bishops & (bit(A7) | bit(B8) | bit(H7) | bit(G8) | bit(A6) | bit(H6))) {
    // Bishop that took a wing pawn and is shut in by b6 (g6).
    const bool c7 = enemy_pawns & bit(C7), f7 = enemy_pawns & bit(F7);
    if (((bishops & bit(A7)) || ((bishops & bit(B8)) && c7)) && (enemy_pawns & bit(B6)))
      score -= w.trapped_bishop[c7 ? 0 : 1];
    if (((bishops & bit(H7)) || ((bishops & bit(G8)) && f7)) && (enemy_pawns & bit(G6)))
      score -= w.trapped_bishop[f7 ? 0 : 1];
    if ((bishops & bit(A6)) && (enemy_pawns & bit(B5))) score -= w.bishop_on_rim[0];
    if ((bishops & bit(H6)) && (enemy_pawns & bit(G5))) score -= w.bishop_on_rim[0];
  }
  if (knights & (bit(A7) | bit(H7) | bit(A8) | bit(H8))) {
    if ((knights & bit(A7)) && (enemy_pawns & bit(B7)) && (enemy_pawns & bit(C6))) score -= w.trapped_knight[0];
    if ((knights & bit(H7)) && (enemy_pawns & bit(G7)) && (enemy_pawns & bit(F6))) score -= w.trapped_knight[0];
    if ((knights & bit(A8)) && (enemy_pawns & (bit(A7) | bit(C7)))) score -= w.knight_in_corner[0];
    if ((knights & bit(H8)) && (enemy_pawns & (bit(H7) | bit(G7)))) score -= w.knight_in_corner[0];
  }

  // A king stepped aside without castling blocks its own rook in.
  if ((m[KING] & (bit(F1) | bit(G1))) && (m[ROOK] & (bit(H1) | bit(H2) | bit(G1) | bit(G2))))
    score -= w.rook_shut_in[0];
  if ((m[KING] & (bit(C1) | bit(B1))) && (m[ROOK] & (bit(A1) | bit(A2) | bit(B1) | bit(B2))))
    score -= w.rook_shut_in[0];

  // A centre pawn on its home square with its way blocked holds back development.
  if ((m[PAWN] & bit(D2)) && (s.occupied & bit(D3))) score -= w.blocked_centre_pawn[0];
  if ((m[PAWN] & bit(E2)) && (s.occupied & bit(E3))) score -= w.blocked_centre_pawn[0];
  return score;
}

// While a side may still castle: no early queen sorties, and a cleared path
// for the king.
template <int SIDE>
[[gnu::always_inline]] inline int development(const Position& s, const EvalWeights& w) {
  constexpr int SHORT = SIDE == WHITE ? CASTLE_WK : CASTLE_BK;
  constexpr int LONG = SIDE == WHITE ? CASTLE_WQ : CASTLE_BQ;
  if (!(s.castle & (SHORT | LONG))) return 0;
  // Read on the masks: the queen off its first two ranks, the squares empty.
  constexpr auto bit = [](Square sq) { return square_bit(SIDE == WHITE ? sq : sq ^ 0x70); };
  constexpr Bitboard HOME = SIDE == WHITE ? 0xFFFFULL : 0xFFFFULL << 48;
  int score = 0;
  if (s.man_count[WQUEEN + 6 * SIDE] == 1 && (s.piece_masks[WQUEEN + 6 * SIDE] & ~HOME)) score -= w.early_queen[0];
  if (s.castle & SHORT) {
    if (!(s.occupied & (bit(F1) | bit(G1)))) score += w.castle_path[0];
  } else if (!(s.occupied & (bit(B1) | bit(C1) | bit(D1)))) {
    score += w.castle_path[1];
  }
  return score;
}

// The terms that belong to the side to move, applied after the cache store
// and on every cache hit.
int side_to_move_terms(const Position& s, const EvalResult& p, int score) {
  const int S = s.player;
  const EvalWeights& w = weights_for_material(s.piece_material[WHITE] + s.piece_material[BLACK]);
  if (s.piece_material[S] >= 3) score += w.side_to_move[0];
  const int enemy_danger = S == WHITE ? EVAL_FLAG_BLACK_KING_DANGER : EVAL_FLAG_WHITE_KING_DANGER;
  if (p.eval_flags & enemy_danger) score += w.side_to_move[1];
  const int n = S == WHITE ? (p.hanging & 15) : (p.hanging >> 4);
  if (n == 2) score -= w.hanging_pieces[0];
  else if (n >= 3) score -= w.hanging_pieces[1];
  return score;
}

// v scaled by a personality percentage; most scales are 100.
inline int percent(int v, int scale) { return scale == 100 ? v : v * scale / 100; }

// The side ahead keeps scale/8 of its advantage.
inline int scaled(int d, const int scale[2], int player) {
  if (scale[0] == FULL_SCALE && scale[1] == FULL_SCALE) return d;
  return d * (d > 0 ? scale[player] : scale[1 - player]) / FULL_SCALE;
}

inline bool gives_check(const Position& s, int back) {
  return s.hply >= back && s.hstack[s.hply - back].checks != 0;
}

// Moves after which the positional part can change a lot: a queen capture,
// taking a pawn about to promote, a pawn reaching the seventh.
bool volatile_last_move(const Position& s) {
  if (s.hply < 1) return false;
  const Move m = s.hstack[s.hply - 1].move;
  const int captured = move_captured(m), piece = move_piece(m);
  const int to_rank = rank_of(move_to(m));
  if (captured == WQUEEN || captured == BQUEEN) return true;
  if ((captured == BPAWN && to_rank == 1) || (captured == WPAWN && to_rank == 6)) return true;
  return (piece == WPAWN && to_rank == 6) || (piece == BPAWN && to_rank == 1);
}

}  // namespace

int pattern_terms(const Position& s, const EvalWeights& w, int side) {
  return side == WHITE ? patterns<WHITE>(s, w) + development<WHITE>(s, w)
                       : patterns<BLACK>(s, w) + development<BLACK>(s, w);
}

void pawn_masks(const Position& s, EvalScratch& x) {
  constexpr Bitboard FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
  // Folding the bytes of a mask onto one ORs its ranks together: the files.
  auto fold = [](Bitboard b) {
    b |= b >> 32;
    b |= b >> 16;
    return uint8_t(b | (b >> 8));
  };
  const Bitboard white = s.piece_masks[WPAWN], black = s.piece_masks[BPAWN];
  x.pawns[WHITE] = white;
  x.pawns[BLACK] = black;
  x.pawn_files[WHITE] = fold(white);
  x.pawn_files[BLACK] = fold(black);
  x.pawn_west[WHITE] = (white & ~FILE_A) << 7;
  x.pawn_east[WHITE] = (white & ~FILE_H) << 9;
  x.pawn_west[BLACK] = (black & ~FILE_A) >> 9;
  x.pawn_east[BLACK] = (black & ~FILE_H) >> 7;
  x.all_pawn_files = x.pawn_files[WHITE] | x.pawn_files[BLACK];
}

// Out of line: its registers would otherwise be saved on every evaluation,
// also on the lazy ones that never get here.
[[gnu::noinline]] int positional_terms(const Position& s, EvalScratch& x, EvalTerms& t) {
  // Pawns first, so every piece sees the pawn attacks.
  pawn_masks(s, x);
  t.score[WHITE] += eval_pawns(s, x);
  const int hanging = eval_pieces(s, x, t);

  const PersonalityParams& params = *x.eval_params;
  const EvalWeights& w = *x.weights;
  for (int side = WHITE; side <= BLACK; side++) {
    const int seventh = t.seventh[side] > ROOK_7TH_MAX ? ROOK_7TH_MAX : t.seventh[side];
    const int open = t.open_files[side] > OPEN_FILE_MAX ? OPEN_FILE_MAX : t.open_files[side];
    t.score[side] += percent(t.mobility[side], params.mobility_scale) +
                     percent(w.rook_on_7th[seventh], params.rook_on_7th_scale) + w.open_file[open];
  }

  eval_king_safety(s, x, t, WHITE);
  eval_king_safety(s, x, t, BLACK);
  return hanging;
}

namespace {

// Everything after a cache miss. Flattened: material, imbalance and the
// cheap terms are one body; the rare endgame rules and the positional terms
// stay apart. Out of line, so that a cache hit saves no registers.
[[gnu::flatten, gnu::noinline]] int evaluate_uncached(const Position& s, EvalResult& p, int mode, const LazyCut* cut,
                                                     EvalHashEntry& entry, uint64_t key) {
  EvalScratch x;
  int material, scale[2] = {FULL_SCALE, FULL_SCALE};
  if (eval_material(s, x, material, scale[WHITE], scale[BLACK])) {
    bump(eval_stats.full_evals);
    p.eval_score = p.lazy_score = eval_bounded(material);
    return p.eval_score;
  }

  EvalTerms t{};
  const EvalWeights& w = *x.weights;
  t.score[WHITE] = material + pattern_terms(s, w, WHITE);
  t.score[BLACK] = pattern_terms(s, w, BLACK);
  if (is_endgame(s)) {
    t.score[WHITE] += square_weight(w.king_end_pst, s.king_square(WHITE));
    t.score[BLACK] += square_weight(w.king_end_pst, s.king_square(BLACK));
  }

  // White's view turned to the side to move's, and back for the cache.
  const bool black = s.player == BLACK;
  auto view = [black](int v) { return black ? -v : v; };
  // Bounded only where it is returned or cached: the lazy estimate below
  // takes it as it is.
  p.lazy_score = scaled(view(t.score[WHITE] - t.score[BLACK]), scale, s.player);

  if (mode == EVAL_LAZY_ONLY) {
    p.eval_score = p.lazy_score = eval_bounded(p.lazy_score);
    p.eval_flags |= EVAL_FLAG_LAZY;
    bump(eval_stats.lazy_evals);
    return p.eval_score;
  }

  if (mode == EVAL_LAZY_ALLOWED && cut && !(cut->parent.eval_flags & EVAL_FLAG_LAZY)) {
    const EvalResult& parent = cut->parent;
    // The parent's positional correction, seen from this side.
    const int estimate = p.lazy_score + (parent.lazy_score - parent.eval_score);
    auto outside = [&](int margin) { return estimate - margin > cut->beta || estimate + margin < cut->alpha; };
    // The cheap window test first: a wider margin only makes the cut rarer,
    // so where the usual one fails the checks and the last move need no look.
    const int margin = x.eval_params->lazy_margin;
    if (outside(margin) && !gives_check(s, 1) && !gives_check(s, 2) &&
        (margin >= LAZY_CAPTURE_MARGIN || !volatile_last_move(s) || outside(LAZY_CAPTURE_MARGIN))) {
      p.eval_score = eval_bounded(estimate);
      p.eval_flags |= EVAL_FLAG_LAZY;
      bump(eval_stats.lazy_evals);
      return p.eval_score;
    }
  }

  // Full evaluation.
  p.hanging = uint8_t(positional_terms(s, x, t));
  p.eval_flags = x.eval_flags;

  const int score = eval_bounded(scaled(view(t.score[WHITE] - t.score[BLACK]), scale, s.player));
  p.lazy_score = eval_bounded(p.lazy_score);
  entry.key_low.store(uint32_t(key), relaxed);
  entry.key_high.store(uint32_t(key >> 32), relaxed);
  entry.score.store(int16_t(view(score)), relaxed);
  entry.lazy_score.store(int16_t(view(p.lazy_score)), relaxed);
  entry.info.store(uint16_t(p.eval_flags | (p.hanging << 8)), relaxed);
  bump(eval_stats.full_evals);

  p.eval_score = eval_bounded(side_to_move_terms(s, p, score));
  return p.eval_score;
}

}  // namespace

int evaluate(const Position& s, EvalResult& p, int mode, const LazyCut* cut) {
  p.eval_flags = 0;
  p.hanging = 0;

  const uint64_t key = s.hash_key;
  EvalHashEntry& entry = eval_hash_slot(key);
  bump(eval_stats.eval_hash_probes);
  if (key_matches(entry.key_low, entry.key_high, key)) {
    bump(eval_stats.eval_hash_hits);
    bump(eval_stats.full_evals);
    int score = entry.score.load(relaxed), lazy = entry.lazy_score.load(relaxed);
    if (s.player == BLACK) score = -score, lazy = -lazy;
    const uint16_t info = entry.info.load(relaxed);
    p.eval_flags = uint8_t(info);
    p.hanging = uint8_t(info >> 8);
    p.lazy_score = lazy;
    p.eval_score = eval_bounded(side_to_move_terms(s, p, score));
    return p.eval_score;
  }
  return evaluate_uncached(s, p, mode, cut, entry, key);
}
