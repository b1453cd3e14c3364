// Move generators. Each writes its moves where the caller says, in a fixed
// order (lists from the head, directions in the orders below);
// the pickers keep that order among equal scores. The guard bands stop
// every walk, so no square is range-checked.
#include <cassert>
#include <utility>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/slider_magics.h"

namespace {

// Writes moves on a 128-entry board with 16 entries to a rank, using 64-bit masks to pass over men
// that have nothing to add. The gen_ methods of Position reach this code through generate, which
// picks the side to move once and runs a Gen that appends to the caller's list and counts what it
// wrote. Captures and noncaptures split the moves between them, checks writes quiet moves only,
// and evasions answers a check recorded with the last move made. The first three may write moves
// that leave the own king attacked; leaves_king_safe finds out by playing them.
constexpr int KNIGHT_STEPS[8] = {18, -18, 33, -33, 14, -14, -31, 31};
// Ranks are 16 apart and files 1, so 17 is one up and one right, 15 one up and one left, and a
// knight's 33 two up and one right. Reordering the entries reorders the moves written.
constexpr int BISHOP_DIRS[4] = {17, -17, 15, -15};
constexpr int ROOK_DIRS[4] = {16, -16, 1, -1};
constexpr int QUEEN_DIRS[8] = {17, -17, 15, -15, 16, -16, 1, -1};

struct Dirs {
  const int* d;
  int n;
};

// Per-side constants: pawn steps, ranks and codes seen from the side US.
template <int US>
struct Side {
  // Relies on the two sides being numbered 0 and 1.
  static constexpr int THEM = 1 - US;
  // Black's codes lie six above White's, so adding this to a White code or a slider kind gives the
  // code for US.
  static constexpr int BASE = US * 6;
  static constexpr int PAWN_CODE = WPAWN + BASE;
  static constexpr int ENEMY_PAWN = WPAWN + THEM * 6;
  static constexpr int UP = US == WHITE ? 16 : -16;
  // Subtracting a capture step from a target square gives the square the pawn comes from;
  // evasions, checks and en passant all use it that way.
  static constexpr int CAP1 = US == WHITE ? 17 : -17;  // tried first
  static constexpr int CAP2 = US == WHITE ? 15 : -15;
  static constexpr int LAST_RANK = US == WHITE ? 7 : 0;
  static constexpr int START_RANK = US == WHITE ? 1 : 6;
  static constexpr int SEVENTH = US == WHITE ? 6 : 1;
  static constexpr int FOURTH = US == WHITE ? 3 : 4;  // target rank of a double push
  static constexpr int THIRD = US == WHITE ? 2 : 5;   // square a double push passes
};

// The position is held by reference and its piece lists are followed directly, so it must outlive
// this object and stay unchanged while moves are written.
template <int US>
struct Gen {
  using S = Side<US>;
  const Position& b;
  Move* const start;
  Move* out;

  Gen(const Position& s, Move* list) : b(s), start(list), out(list) {}
  // Counts from this object's own start, so within gen_all each half is measured alone.
  int written() const {
    assert(out - start <= MAX_MOVES);
    return int(out - start);
  }

  // Also asked of empty and guard squares, so piece_color must give those codes something other
  // than THEM.
  bool enemy(Square s) const { return piece_color[b.board[s]] == S::THEM; }
  bool empty(Square s) const { return b.board[s] == EMPTY; }

  // Appends without a bounds check, so the caller's list must have room beforehand. Zero for
  // captured or promo stands for none.
  void add(Square f, Square t, int piece, int captured = 0, int promo = 0, Move flags = 0) {
    *out++ = make_move(f, t, piece, captured, promo, flags);
  }
  // Promotions in the order queen, knight, rook, bishop.
  void add_promotions4(Square f, Square t, int captured) {
    add(f, t, S::PAWN_CODE, captured, WQUEEN + S::BASE);
    add(f, t, S::PAWN_CODE, captured, WKNIGHT + S::BASE);
    add(f, t, S::PAWN_CODE, captured, WROOK + S::BASE);
    add(f, t, S::PAWN_CODE, captured, WBISHOP + S::BASE);
  }
  // Reads the captured code from the target square; en passant, whose target is empty, therefore
  // calls add itself.
  void add_pawn_capture(Square f, Square t) {
    if (rank_of(t) == S::LAST_RANK) add_promotions4(f, t, b.board[t]);
    else add(f, t, S::PAWN_CODE, b.board[t]);
  }

  // Usable in constant expressions, so that a single direction can become a template argument. A
  // kind other than bishop or rook gets the eight queen directions.
  static constexpr Dirs dirs_of(int kind) {
    return kind == BISHOP ? Dirs{BISHOP_DIRS, 4} : kind == ROOK ? Dirs{ROOK_DIRS, 4} : Dirs{QUEEN_DIRS, 8};
  }

  // ---- captures ----
  void captures() {
    // The pawns are walked only when one of them takes something or stands
    // on the seventh: most of the time none does.
    const uint64_t pawns = b.piece_masks[S::PAWN_CODE];
    constexpr uint64_t FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;
    constexpr uint64_t SEVENTH_RANK = 0xFFULL << (8 * S::SEVENTH);
    // The file masks stop a shift from wrapping round the board edge: without them a White pawn on
    // a2, bit 8, would shift by 7 to bit 15, which is h2.
    const uint64_t pawn_reach = US == WHITE ? ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9)
                                            : ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
    // The second half is needed because a pawn on the seventh may have nothing to take and still
    // promote by a push. En passant is handled after the loop and needs no part in this test.
    if ((pawn_reach & b.side_masks[S::THEM]) || (pawns & SEVENTH_RANK))
      for (const PieceNode* n = b.plist[S::PAWN_CODE]; n; n = n->next) {
        Square p = n->square;
        if (enemy(p + S::CAP1)) add_pawn_capture(p, p + S::CAP1);
        if (enemy(p + S::CAP2)) add_pawn_capture(p, p + S::CAP2);
        Square ahead = p + S::UP;
        // A push to a queen is written with the captures; noncaptures writes the other three
        // promotions, so the two lists together hold each once.
        if (rank_of(ahead) == S::LAST_RANK && empty(ahead)) add(p, ahead, S::PAWN_CODE, 0, WQUEEN + S::BASE);
      }
    // Zero means there is no en passant square. The capturing pawn is found by stepping back: for
    // White and square 83, that is 83 - 17 = 66 and 83 - 15 = 68. The target is empty, so the
    // taken pawn's code is given, not read.
    if (Square e = b.epsquare) {
      if (b.board[e - S::CAP1] == S::PAWN_CODE) add(e - S::CAP1, e, S::PAWN_CODE, S::ENEMY_PAWN, 0, MOVE_EP);
      if (b.board[e - S::CAP2] == S::PAWN_CODE) add(e - S::CAP2, e, S::PAWN_CODE, S::ENEMY_PAWN, 0, MOVE_EP);
    }
    // A man with no enemy man within reach of an empty board is passed over
    // with one mask test; the others are walked in the fixed order.
    const uint64_t enemies = b.side_masks[S::THEM];
    for (const PieceNode* n = b.plist[WKNIGHT + S::BASE]; n; n = n->next) {
      Square f = n->square;
      if (!(step_attacks.knight[sq64(f)] & enemies)) continue;
      for (int d : KNIGHT_STEPS)
        if (enemy(f + d)) add(f, f + d, WKNIGHT + S::BASE, b.board[f + d]);
    }
    slider_captures<BISHOP>(enemies);
    slider_captures<ROOK>(enemies);
    slider_captures<QUEEN>(enemies);
    Square k = b.king_square(US);
    // The king comes last, so this return skips nothing else; a group of moves added later must go
    // before it.
    if (!(step_attacks.king[sq64(k)] & enemies)) return;
    for (int d : QUEEN_DIRS)
      if (enemy(k + d)) add(k, k + d, WKING + S::BASE, b.board[k + d]);
  }

  template <int KIND>
  void slider_captures(uint64_t enemies) {
    constexpr int code = KIND + S::BASE;
    constexpr Dirs ds = dirs_of(KIND);
    for (const PieceNode* n = b.plist[code]; n; n = n->next) {
      const Square f = n->square;
      const int f64 = sq64(f);
      // The enemy men first on the slider's lines: at most one per line,
      // taken line by line in the fixed order.
      const uint64_t reach = KIND == BISHOP ? bishop_reach(b.occupied, f64)
                             : KIND == ROOK ? rook_reach(b.occupied, f64)
                                            : rook_reach(b.occupied, f64) | bishop_reach(b.occupied, f64);
      const uint64_t targets = reach & enemies;
      if (!targets) continue;
      const uint64_t* rays = line_rays.ray[f64];
      // Expands to one capture_along call per direction. The comma fold runs them left to right,
      // which keeps the order of the direction array.
      [&]<int... I>(std::integer_sequence<int, I...>) {
        (capture_along<ds.d[I]>(f, rays, targets, code), ...);
      }(std::make_integer_sequence<int, ds.n>{});
    }
  }

  template <int STEP>
  void capture_along(Square f, const uint64_t* rays, uint64_t targets, int code) {
    // Steps run from -17 to 17, so adding 17 gives an index from 0 to 34.
    constexpr int d = line_rays.dir_index[17 + STEP];
    // At most one bit is left on a line, so the lowest one is right whichever way the line runs.
    if (const uint64_t hit = rays[d] & targets) {
      const Square t = sq88(low_index(hit));
      add(f, t, code, b.board[t]);
    }
  }

  // ---- non-captures ----
  // King side first. The rules hold each right's king and rook squares, so
  // a standard start and a Chess960 one take the same path.
  void castling() {
    const int rights = b.castle & (US == WHITE ? 3 : 12);
    if (!rights) return;
    constexpr int KING_SIDE = US == WHITE ? CASTLE_WK : CASTLE_BK;
    // Two rules for each side, king side first.
    const CastleRule* const rules = b.castle_rules + 2 * US;
    // Castling out of check is not allowed. The question is asked only once a right is known to
    // exist.
    if (b.attacked(S::THEM, b.king_square(US))) return;
    if ((rights & KING_SIDE) && b.castle_path_open(rules[0])) *out++ = rules[0].move;
    if ((rights & (KING_SIDE << 1)) && b.castle_path_open(rules[1])) *out++ = rules[1].move;
  }

  void noncaptures() {
    castling();
    for (const PieceNode* n = b.plist[WKNIGHT + S::BASE]; n; n = n->next) {
      Square f = n->square;
      for (int d : KNIGHT_STEPS)
        if (empty(f + d)) add(f, f + d, WKNIGHT + S::BASE);
    }
    slider_quiets<BISHOP>();
    slider_quiets<ROOK>();
    slider_quiets<QUEEN>();
    // The head is read without a null test, so the side must have a king on the board.
    Square k = b.plist[WKING + S::BASE]->square;
    for (int d : QUEEN_DIRS)
      if (empty(k + d)) add(k, k + d, WKING + S::BASE);
    for (const PieceNode* n = b.plist[S::PAWN_CODE]; n; n = n->next) {
      Square p = n->square, ahead = p + S::UP;
      if (!empty(ahead)) continue;
      if (rank_of(ahead) == S::LAST_RANK) {
        add(p, ahead, S::PAWN_CODE, 0, WKNIGHT + S::BASE);
        add(p, ahead, S::PAWN_CODE, 0, WROOK + S::BASE);
        add(p, ahead, S::PAWN_CODE, 0, WBISHOP + S::BASE);
      } else {
        add(p, ahead, S::PAWN_CODE);
        // The first square is already known to be empty, so only the second needs a test.
        if (rank_of(p) == S::START_RANK && empty(ahead + S::UP)) add(p, ahead + S::UP, S::PAWN_CODE);
      }
    }
  }

  template <int KIND>
  void slider_quiets() {
    constexpr int code = KIND + S::BASE;
    constexpr Dirs ds = dirs_of(KIND);
    for (const PieceNode* n = b.plist[code]; n; n = n->next) {
      Square f = n->square;
      for (int i = 0; i < ds.n; i++) {
        int d = ds.d[i];
        // Any man or guard square ends the walk; an enemy man found there is left to
        // slider_captures.
        for (Square t = f + d; empty(t); t += d) add(f, t, code);
      }
    }
  }

  // ---- quiet checks ----
  // The own men that alone stand between the enemy king and an own slider
  // that would see the king once the man steps off the line.
  uint64_t discoverers(Square k) const {
    const int k64 = sq64(k);
    const uint64_t* men = b.piece_masks;
    const uint64_t queens = men[WQUEEN + S::BASE];
    // Sliders that would reach the king on an empty board, whatever stands between. Queens count
    // on both kinds of line.
    uint64_t snipers = ((men[WROOK + S::BASE] | queens) & open_reach.straight[k64]) |
                       ((men[WBISHOP + S::BASE] | queens) & open_reach.diagonal[k64]);
    uint64_t found = 0;
    for (; snipers; snipers &= snipers - 1) {
      const uint64_t between = between_masks.between[k64][low_index(snipers)] & b.occupied;
      // Clearing the lowest bit leaves zero only for a single man: 8 & 7 is 0, but 12 & 11 is 8.
      // An empty between means the slider already sees the king and nothing shields it.
      if (between && !(between & (between - 1))) found |= between;
    }
    // A lone enemy man in between is dropped, since this side cannot move it.
    return found & b.side_masks[US];
  }

  // A target off the board reads as a guard square, which is not empty, and ends the call. For a
  // double push the square passed must be empty and on the third rank: for White, target 52 gives
  // 36 as the square passed and 20 as the start.
  void pawn_check_push(Square target, Square k) {
    (void)k;
    if (!empty(target)) return;
    Square one = target - S::UP;
    if (b.board[one] == S::PAWN_CODE) {
      add(one, target, S::PAWN_CODE);
    } else if (empty(one) && rank_of(one) == S::THIRD && b.board[one - S::UP] == S::PAWN_CODE) {
      add(one - S::UP, target, S::PAWN_CODE);
    }
  }

  // Captures, castling and promotions that give check are not written here.
  void checks() {
    // Both kings must be on the board: the list heads are read without a null test.
    Square k = b.plist[WKING + S::THEM * 6]->square;
    const int k64 = sq64(k);
    // Squares from which an own pawn attacks the king: k - 15, k - 17 for White.
    pawn_check_push(k - S::CAP2, k);
    pawn_check_push(k - S::CAP1, k);

    const uint64_t shields = discoverers(k);
    if (shields & b.piece_masks[S::PAWN_CODE])
      for (const PieceNode* n = b.plist[S::PAWN_CODE]; n; n = n->next) {
        Square p = n->square, ahead = p + S::UP;
        if (!(shields & square_bit(p)) || attack_table[p - k].step == -S::UP) continue;
        if (!empty(ahead) || rank_of(p) == S::SEVENTH) continue;
        add(p, ahead, S::PAWN_CODE);
        if (rank_of(p) == S::START_RANK && empty(ahead + S::UP)) add(p, ahead + S::UP, S::PAWN_CODE);
      }
    for (const PieceNode* n = b.plist[WKNIGHT + S::BASE]; n; n = n->next) {
      Square f = n->square;
      // A knight's step never ends on the line it left, so each quiet move of a shielding knight
      // uncovers the check.
      if (shields & square_bit(f)) {
        for (int d : KNIGHT_STEPS)
          if (empty(f + d)) add(f, f + d, WKNIGHT + S::BASE);
      } else if (step_attacks.knight[sq64(f)] & step_attacks.knight[k64]) {
        // The flag 0x10 marks a knight's distance. The test for an empty square comes first, so a
        // guard square is never used to index the table.
        for (int d : KNIGHT_STEPS)
          if (empty(f + d) && (attack_table[f + d - k].flags & 0x10)) add(f, f + d, WKNIGHT + S::BASE);
      }
    }
    // The squares from which a slider sees the king over empty squares.
    const uint64_t* men = b.piece_masks;
    if (men[WBISHOP + S::BASE] | men[WROOK + S::BASE] | men[WQUEEN + S::BASE]) {
      // Sight works both ways: the squares a rook on the king's square would reach are those from
      // which a rook reaches the king.
      const uint64_t straight = rook_attacks(b.occupied, k64), diagonal = bishop_attacks(b.occupied, k64);
      slider_checks<BISHOP>(shields, diagonal);
      slider_checks<ROOK>(shields, straight);
      slider_checks<QUEEN>(shields, straight | diagonal);
    }
    Square own = b.plist[WKING + S::BASE]->square;
    if (shields & square_bit(own)) {
      // A king step along the line, either way, keeps the slider covered, so both signs are left
      // out.
      int line = attack_table[own - k].step;
      for (int d : QUEEN_DIRS)
        if (d != line && d != -line && empty(own + d)) add(own, own + d, WKING + S::BASE);
    }
  }

  // Each line from the slider in its fixed order, the empty squares along it
  // nearest first: those that see the king, or all of them when the slider
  // uncovers a check by leaving.
  template <int KIND>
  void slider_checks(uint64_t shields, uint64_t seeing) {
    constexpr int code = KIND + S::BASE;
    constexpr Dirs ds = dirs_of(KIND);
    const uint64_t empties = ~b.occupied;
    for (const PieceNode* n = b.plist[code]; n; n = n->next) {
      const Square f = n->square;
      const int f64 = sq64(f);
      // A shielding slider needs no test of direction: one able to move along the shielded line
      // would already attack the king itself.
      const uint64_t wanted = empties & ((shields & square_bit(f)) ? ~uint64_t(0) : seeing);
      [&]<int... I>(std::integer_sequence<int, I...>) {
        (checks_along<ds.d[I]>(f, f64, wanted, code), ...);
      }(std::make_integer_sequence<int, ds.n>{});
    }
  }

  template <int STEP>
  void checks_along(Square f, int f64, uint64_t wanted, int code) {
    constexpr int d = line_rays.dir_index[17 + STEP];
    for (uint64_t bits = ray_attacks(b.occupied, f64, d) & wanted; bits;) {
      // Square numbers grow along a line with a positive step, so the nearest square is the lowest
      // bit there and the highest bit on the others.
      const int t64 = STEP > 0 ? low_index(bits) : high_index(bits);
      bits ^= uint64_t(1) << t64;
      add(f, sq88(t64), code);
    }
  }

  // ---- check evasions ----
  void evasions() {
    // Works from the history entry of the last move made, so a position fresh from init_position,
    // where hply is 0, cannot be used here.
    assert(b.hply > 0 && b.hstack[b.hply - 1].checks != 0);
    const HistoryEntry& r = b.hstack[b.hply - 1];
    Square k = b.plist[WKING + S::BASE]->square;
    Square checkers[2];
    int n_checkers = 0;
    // Bit 1 says the man that just moved gives check from its new square, bit 2 that the man on
    // check_square does. Both set is a double check.
    if (r.checks & 1) checkers[n_checkers++] = move_to(r.move);
    if (r.checks & 2) checkers[n_checkers++] = r.check_square;
    // A step of 0 stands for a checker without a line to block, and it matches no king direction.
    int lines[2] = {0, 0};
    for (int i = 0; i < n_checkers; i++) {
      int kind = piece_kind[b.board[checkers[i]]];
      if (kind >= QUEEN && kind <= BISHOP) lines[i] = attack_table[k - checkers[i]].step;
    }

    for (int d : QUEEN_DIRS) {
      Square t = k + d;
      int c = b.board[t];
      // The king still stands on the board when attacked is asked and would hide the square behind
      // it. With a rook on 48 and the king on 52 the line step is 1, so square 53 is left out
      // here.
      if (c == EDGE || d == lines[0] || d == lines[1]) continue;
      if (c != EMPTY && piece_color[c] != S::THEM) continue;
      if (b.attacked(S::THEM, t)) continue;
      add(k, t, WKING + S::BASE, c);
    }
    // Against two checkers only a king move helps, as no other move deals with both.
    if (n_checkers != 1) return;

    Square g = checkers[0];
    // At most six squares lie between two men on a line of eight.
    Square blocks[8];
    int n_blocks = 0;
    // Walks from the king towards the checker; an adjacent checker leaves no squares to block.
    if (lines[0])
      for (Square s = k - lines[0]; s != g; s -= lines[0]) blocks[n_blocks++] = s;
    // A pinned man cannot answer a single check, since the checker stands on a different line from
    // the pin. Any pin direction therefore rules it out.
    auto free_to_move = [&](Square s) { return b.pinned_direction(s, US) == 0; };

    for (int i = 0; i < n_blocks; i++) {
      Square t = blocks[i], one = t - S::UP;
      if (b.board[one] == S::PAWN_CODE) {
        if (free_to_move(one)) {
          if (rank_of(t) == S::LAST_RANK) add_promotions4(one, t, 0);
          else add(one, t, S::PAWN_CODE);
        }
      } else if (empty(one) && rank_of(t) == S::FOURTH && b.board[one - S::UP] == S::PAWN_CODE &&
                 free_to_move(one - S::UP)) {
        add(one - S::UP, t, S::PAWN_CODE);
      }
    }
    for (Square f : {g - S::CAP1, g - S::CAP2})
      if (b.board[f] == S::PAWN_CODE && free_to_move(f)) add_pawn_capture(f, g);
    if (Square e = b.epsquare) {
      Square captured = e - S::UP;
      // En passant helps when the pawn taken is the checker or the landing square blocks its line.
      // For White, square 83 means the pawn taken is on 67.
      bool useful = captured == g;
      for (int i = 0; i < n_blocks && !useful; i++) useful = blocks[i] == e;
      // The taken pawn leaves the board as well, so it must not be covering the king from another
      // slider.
      if (useful && free_to_move(captured))
        for (Square f : {e - S::CAP1, e - S::CAP2})
          if (b.board[f] == S::PAWN_CODE && free_to_move(f))
            add(f, e, S::PAWN_CODE, S::ENEMY_PAWN, 0, MOVE_EP);
    }
    for (const PieceNode* n = b.plist[WKNIGHT + S::BASE]; n; n = n->next) {
      Square f = n->square;
      if (!free_to_move(f)) continue;
      for (int i = 0; i < n_blocks; i++)
        if (attack_table[blocks[i] - f].flags & 0x10) add(f, blocks[i], WKNIGHT + S::BASE);
      if (attack_table[g - f].flags & 0x10) add(f, g, WKNIGHT + S::BASE, b.board[g]);
    }
    slider_evasions<BISHOP>(g, blocks, n_blocks);
    slider_evasions<ROOK>(g, blocks, n_blocks);
    slider_evasions<QUEEN>(g, blocks, n_blocks);
  }

  template <int KIND>
  void slider_evasions(Square g, const Square* blocks, int n_blocks) {
    constexpr int code = KIND + S::BASE;
    // The flag test says whether this kind would reach the square on an empty board; line_blocked
    // then looks at the men in between.
    constexpr int bit = piece_mask[code];
    for (const PieceNode* n = b.plist[code]; n; n = n->next) {
      Square f = n->square;
      if (b.pinned_direction(f, US)) continue;
      for (int i = 0; i < n_blocks; i++)
        if ((attack_table[blocks[i] - f].flags & bit) && !b.line_blocked(f, blocks[i]))
          add(f, blocks[i], code);
      if ((attack_table[g - f].flags & bit) && !b.line_blocked(f, g)) add(f, g, code, b.board[g]);
    }
  }
};

// Takes the same generator for each side, since the two Gen types are unrelated and need separate
// member pointers.
template <void (Gen<WHITE>::*W)(), void (Gen<BLACK>::*B)()>
int generate(const Position& p, Move* out) {
  if (p.player == WHITE) {
    Gen<WHITE> g(p, out);
    (g.*W)();
    return g.written();
  }
  Gen<BLACK> g(p, out);
  (g.*B)();
  return g.written();
}

}  // namespace

int Position::gen_captures(Move* out) const {
  return generate<&Gen<WHITE>::captures, &Gen<BLACK>::captures>(*this, out);
}

int Position::gen_noncaptures(Move* out) const {
  return generate<&Gen<WHITE>::noncaptures, &Gen<BLACK>::noncaptures>(*this, out);
}

// The caller's list must have room for both parts, one directly after the other.
int Position::gen_all(Move* out) const {
  const int n = gen_captures(out);
  return n + gen_noncaptures(out + n);
}

int Position::gen_checks(Move* out) const {
  return generate<&Gen<WHITE>::checks, &Gen<BLACK>::checks>(*this, out);
}

int Position::gen_evasions(Move* out) const {
  return generate<&Gen<WHITE>::evasions, &Gen<BLACK>::evasions>(*this, out);
}

// Plays the move and takes it back, so the position is restored on return but the method cannot be
// const.
bool Position::leaves_king_safe(Move m) {
  // Taking the king (a set-up where the side not to move is in check) ends
  // the game whatever it exposes; making it would leave a side without one.
  if (piece_kind[move_captured(m)] == KING) return true;
  do_move(m);
  // The sides have switched by now: player is the one to answer and opponent the one that moved.
  const bool safe = !attacked(player, king_square(opponent));
  undo_move();
  return safe;
}

