// Pawn structure (cached by pawn configuration) and the dynamic worth of
// passed pawns, pawn races and king activity in pawn endings.
#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/eval_internal.h"
#include "eval/eval_tables.h"
#include "eval/eval_weights.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

using namespace evalt;

namespace {

constexpr bool is_pawn(int code) { return code == WPAWN || code == BPAWN; }

// Rank masks: ranks strictly above / below r.
constexpr unsigned ranks_above(int r) { return (0xFFu << (r + 1)) & 0xFF; }
constexpr unsigned ranks_below(int r) { return (1u << r) - 1; }

// Each side's pawns by file, for the structure terms: byte f + 1 holds the
// ranks of file f as bits (bit r is rank r), files -1 and 8 empty.
struct PawnRanks {
  uint8_t ranks[2][10];
};

PawnRanks pawn_ranks(const Position& s) {
  PawnRanks pr;
  for (int side = WHITE; side <= BLACK; side++) {
    // The mask flipped about the a1-h8 diagonal: byte f holds file f, bit r rank r.
    Bitboard by_file = s.piece_masks[WPAWN + 6 * side], d;
    d = 0x0F0F0F0F00000000ULL & (by_file ^ (by_file << 28));
    by_file ^= d ^ (d >> 28);
    d = 0x3333000033330000ULL & (by_file ^ (by_file << 14));
    by_file ^= d ^ (d >> 14);
    d = 0x5500550055005500ULL & (by_file ^ (by_file << 7));
    by_file ^= d ^ (d >> 7);
    uint8_t* ranks = pr.ranks[side];
    ranks[0] = ranks[9] = 0;
    for (int f = 0; f < 8; f++) ranks[f + 1] = uint8_t(by_file >> (8 * f));
  }
  return pr;
}

// Structure of one side's pawns: doubled, isolated, backward, candidates;
// fills that side's passed_files. Returns the side's own score (penalties
// negative). A side controls a square more than the other by pawn counts.
int pawn_structure(const Position& s, EvalScratch& x, const PawnRanks& pr, int side) {
  const int other = 1 - side;
  const uint8_t* my_ranks = pr.ranks[side];
  const uint8_t* their_ranks = pr.ranks[other];
  const int up = side == WHITE ? 16 : -16;
  const int own_pawn = WPAWN + 6 * side;
  const EvalWeights& w = *x.weights;
  int score = 0;
  uint8_t passed = 0;
  // The squares our pawns hit more often than theirs, and the other way round.
  const Bitboard m1 = x.pawn_west[side] | x.pawn_east[side], m2 = x.pawn_west[side] & x.pawn_east[side];
  const Bitboard e1 = x.pawn_west[other] | x.pawn_east[other], e2 = x.pawn_west[other] & x.pawn_east[other];
  const Bitboard mine_more = (m1 & ~e1) | (m2 & ~e2), theirs_more = (e1 & ~m1) | (e2 & ~m2);
  auto at = [](Bitboard b, Square t) { return ((b >> sq64(t)) & 1) != 0; };
  // The squares a candidate must pass on its way to the seventh rank.
  constexpr Bitboard INNER_RANKS = 0x00FFFFFFFFFFFF00ULL;

  for (const PieceNode* n = s.plist[own_pawn]; n; n = n->next) {
    const Square sq = n->square;
    const int f = file_of(sq), r = rank_of(sq);
    const int rel = side == WHITE ? r : 7 - r;  // table rank
    const unsigned front = side == WHITE ? ranks_above(r) : ranks_below(r);

    if (my_ranks[f + 1] & ~(1u << r)) score -= w.doubled_pawn[f];

    if (my_ranks[f] == 0 && my_ranks[f + 2] == 0) {
      score -= w.isolated_pawn[f];
    } else if (!at(mine_more, sq)) {
      // Can a neighbour pawn still step up beside it and defend it?
      bool supported = false;
      if (rel >= 3) {
        const Square back_l = side == WHITE ? sq - 33 : sq + 31;
        const Square back_r = side == WHITE ? sq - 31 : sq + 33;
        const Square step_l = back_l + up, step_r = back_r + up;
        if (s.board[back_l] == own_pawn && !is_pawn(s.board[step_l]) && !at(theirs_more, step_l))
          supported = true;
        if (s.board[back_r] == own_pawn && !is_pawn(s.board[step_r]) && !at(theirs_more, step_r))
          supported = true;
      }
      if (!supported) {
        const Square stop = sq + up;
        // (Here ours never outnumber theirs on sq.)
        if (is_pawn(s.board[stop]) || at(theirs_more, stop) || (!at(mine_more, stop) && !at(theirs_more, sq))) {
          int penalty = w.backward_pawn[f];
          if ((my_ranks[f + 1] | their_ranks[f + 1]) & front) penalty /= 2;
          score -= penalty;
        }
      }
    }

    if (((their_ranks[f] | their_ranks[f + 1] | their_ranks[f + 2]) & front) == 0) {
      passed |= uint8_t(1 << f);
    } else if (((my_ranks[f + 1] | their_ranks[f + 1]) & front) == 0) {
      // Candidate: the way up the file is at least held by our pawns.
      if (!(theirs_more & front_spans.file[side][sq64(sq)] & INNER_RANKS)) score += w.candidate_pawn[rel];
    }
  }
  x.passed_files[side] = passed;
  return score;
}

// Worth of side's passed pawns given kings, pieces and side to move; also
// the best pawn race of that side (moves to promote the fastest unstoppable
// pawn, RACE_NONE when none).
int passed_pawns(const Position& s, EvalScratch& x, int side, int& best_race) {
  const int other = 1 - side;
  const int up = side == WHITE ? 16 : -16;
  const Square own_king = s.king_square(side), their_king = s.king_square(other);
  const int scale = x.eval_params->passed_pawn_scale;
  const EvalWeights& w = *x.weights;
  const int* support = w.passed_pawn_support;  // in 64ths of the rank's bonus
  // In 192nds of it, against few pieces or more.
  const int* kings = w.passed_pawn_kings + (s.piece_material[other] <= 8 ? 0 : 2);
  int part = 0;
  best_race = RACE_NONE;

  for (unsigned files = x.passed_files[side]; files; files &= files - 1) {
    const int f = low_bit(files);
    const Bitboard on_file = x.pawns[side] & file_masks.file[f + 1];
    const int r = (side == WHITE ? high_index(on_file) : low_index(on_file)) >> 3;
    const int rel = side == WHITE ? r : 7 - r;
    const Square sq = make_square(r, f), stop = sq + up;
    const int D = w.passed_pawn[rel];

    int F = D;
    if (pawn_hits(x, side, stop)) F = D + D * support[0] / 64;
    if (pawn_hits(x, side, sq) > pawn_hits(x, other, sq)) F += D * support[1] / 64;
    if (s.board[stop] != EMPTY) F -= D * support[2] / 64;
    const int d_own = king_distance(own_king, sq);
    const int fd_enemy = std::abs(file_of(their_king) - f);
    F += D * fd_enemy * kings[0] / 192 + D * (9 - d_own) * kings[1] / 192;

    if (s.piece_material[other] == 0) {
      // Rule of the square, counting blockers and the double step.
      int moves = (7 - rel) + (s.player == other ? 1 : 0);
      for (Square t = stop; on_board(t); t += up)
        if (s.board[t] != EMPTY) moves++;
      if (rel == 1 && s.board[stop] == EMPTY && s.board[stop + up] == EMPTY) moves--;
      const int promo_rank = side == WHITE ? 7 : 0;
      const int king_moves = king_distance(their_king, make_square(promo_rank, f));
      if (moves < king_moves && moves < best_race) best_race = moves;
      x.eval_flags |= EVAL_FLAG_LAZY;
    }
    part += F * scale / 100;
  }
  return part;
}

}  // namespace

int eval_pawns(const Position& s, EvalScratch& x) {
  x.passed_files[WHITE] = x.passed_files[BLACK] = 0;
  const int structure_scale = x.eval_params->pawn_structure_scale;
  int part[2];

  constexpr auto relaxed = std::memory_order_relaxed;
  // With weights blended by material the structure's score depends on it too.
  const uint64_t key = s.pawn_hash_key ^ (active_weights.blended ? pawn_bucket_key(s) : 0);
  PawnHashEntry& entry = pawn_hash_slot(key);
  bump(eval_stats.pawn_hash_probes);
  if (key_matches(entry.key_low, entry.key_high, key)) {
    bump(eval_stats.pawn_hash_hits);
    // An entry torn by another thread's store may carry the files of another
    // structure; only files holding a pawn of that side can hold its passer.
    x.passed_files[WHITE] = entry.white_passed_files.load(relaxed) & x.pawn_files[WHITE];
    x.passed_files[BLACK] = entry.black_passed_files.load(relaxed) & x.pawn_files[BLACK];
    part[WHITE] = entry.score.load(relaxed) * structure_scale / 100;
    part[BLACK] = 0;
  } else {
    const PawnRanks pr = pawn_ranks(s);
    const int w = pawn_structure(s, x, pr, WHITE), b = pawn_structure(s, x, pr, BLACK);
    entry.key_low.store(uint32_t(key), relaxed);
    entry.key_high.store(uint32_t(key >> 32), relaxed);
    entry.score.store(int16_t(w - b), relaxed);
    entry.white_passed_files.store(x.passed_files[WHITE], relaxed);
    entry.black_passed_files.store(x.passed_files[BLACK], relaxed);
    part[WHITE] = w * structure_scale / 100;
    part[BLACK] = b * structure_scale / 100;
  }

  // Most positions have no passer: then no pawn race either.
  if (x.passed_files[WHITE] | x.passed_files[BLACK]) {
    int race[2];
    part[WHITE] += passed_pawns(s, x, WHITE, race[WHITE]);
    part[BLACK] += passed_pawns(s, x, BLACK, race[BLACK]);
    if (race[WHITE] < race[BLACK]) part[WHITE] += x.weights->pawn_race[0];
    else if (race[BLACK] < race[WHITE]) part[BLACK] += x.weights->pawn_race[0];
  }

  const int* M = s.piece_material;
  if (M[WHITE] > 0 && M[BLACK] > 0) return part[WHITE] - part[BLACK];

  if (M[WHITE] == 0 && M[BLACK] == 0) {
    if (s.pawn_count[WHITE] > s.pawn_count[BLACK]) part[WHITE] += x.weights->more_pawns[0];
    else if (s.pawn_count[BLACK] > s.pawn_count[WHITE]) part[BLACK] += x.weights->more_pawns[0];
  }
  // The king nearer the pawns' centre of gravity is the active one. The
  // centre counts files from 1 while king files count from 0, by design of
  // the table; the difference below stays within 0..7.
  const int T = pawn_centre_file.v[x.all_pawn_files];
  const int dW = std::abs(T - file_of(s.king_square(WHITE)));
  const int dB = std::abs(T - file_of(s.king_square(BLACK)));
  if (dW < dB) part[WHITE] += x.weights->king_centre[dB - dW > 7 ? 7 : dB - dW];
  else part[BLACK] += x.weights->king_centre[dW - dB > 7 ? 7 : dW - dB];
  return part[WHITE] - part[BLACK];
}
