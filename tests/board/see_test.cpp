#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "board/position.h"
#include "board_fixture.h"

namespace {
// The generated move with these squares, legal or not (SEE also scores
// captures that would leave the king attacked).
Move pseudo_legal_move(Position& s, const char* text) {
  std::string t = text;
  Move want = parse_move_text(t.data());
  Move moves[MAX_MOVES];
  const int n = s.gen_all(moves);
  for (int i = 0; i < n; i++)
    if ((moves[i] & 0xFFFF) == (want & 0xFFFF)) return moves[i];
  return 0;
}
}  // namespace

TEST(See, ExchangeTable) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  } cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 300},          // undefended knight
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},        // pawn defended by a pawn
      {"6k1/3b4/4r3/8/8/8/4R3/4R1K1 w - - 0 1", "e2e6", 300},      // rook behind the mover
      {"6k1/3b4/4r3/8/8/8/4R3/6K1 w - - 0 1", "e2e6", 0},
      {"4k3/8/8/8/8/3p4/4p3/4K3 w - - 0 1", "e1e2", -9800},        // king takes a defended pawn
      {"3r2k1/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", -400},    // x-ray behind the defender
      {"3r2k1/8/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 100},       // queen behind the rook
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},
      {"4k3/8/4p3/3p4/4P3/8/B7/4K3 w - - 0 1", "e4d5", 100},       // bishop behind the pawn recaptures
      {"4k3/8/2n5/8/3P4/8/8/4K3 b - - 0 1", "c6d4", 100},
      {"4k3/8/2n1p3/8/3P4/8/8/4K3 w - - 0 1", "d4d5", -100},       // quiet move onto an attacked square
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 200},        // PxN, PxP
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    Move m = pseudo_legal_move(*s, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    EXPECT_EQ(s->see(m), c.value) << c.fen << " " << c.move;
  }
}

TEST(PseudoLegal, StaleMoves) {
  auto s = position("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  Move rook_up = legal_move(*s, "a1a7");
  Move castle = legal_move(*s, "e1c1");
  ASSERT_TRUE(rook_up && castle);
  EXPECT_TRUE(s->is_pseudo_legal(rook_up));
  EXPECT_TRUE(s->is_pseudo_legal(castle));

  auto blocked = position("r3k2r/8/8/8/P7/8/8/R3K2R w KQkq - 0 1");
  EXPECT_FALSE(blocked->is_pseudo_legal(rook_up));          // path now blocked
  auto crossed = position("r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq - 0 1");
  EXPECT_FALSE(crossed->is_pseudo_legal(castle));           // d1 attacked
  auto other = position("r3k2r/8/8/8/8/8/8/N3K2R w Kkq - 0 1");
  EXPECT_FALSE(other->is_pseudo_legal(rook_up));            // another man on the square
  EXPECT_FALSE(other->is_pseudo_legal(castle));

  // Move words no generator makes here are refused.
  auto p = position("4k3/1P6/8/8/8/8/4P3/4K1N1 w - - 0 1");
  struct Case {
    Move move;
    int ok;
  } cases[] = {
      {make_move(E2, E4, WPAWN), 1},
      {make_move(E2, E3, WPAWN), 1},
      {make_move(B7, B8, WPAWN, 0, WQUEEN), 1},
      {make_move(B7, B8, WPAWN), 0},                       // pawn to the last rank without a piece
      {make_move(E2, E3, WPAWN, 0, WQUEEN), 0},            // promotion off the last rank
      {make_move(B7, B8, WPAWN, 0, BQUEEN), 0},
      {make_move(G1, F3, WKNIGHT, 0, WQUEEN), 0},
      {make_move(G1, F3, WKNIGHT, 0, 0, MOVE_EP), 0},
      {make_move(G1, F3, WKNIGHT, 0, 0, MOVE_CASTLE), 0},
      {make_move(G1, E2, WKNIGHT, WPAWN), 0},              // capturing its own man
      {make_move(E1, E2, WKING), 0},
      {make_move(E2, E4, BPAWN), 0},
      {make_move(G1, G3, WKNIGHT), 0},
      {make_move(E1, E1, WKING), 0},
      {make_move(E1, 0x08, WKING), 0},
      {make_move(E2, E5, WPAWN), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(p->is_pseudo_legal(c.move), c.ok) << move_text(c.move);

  auto ep = position("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  Move take = make_move(E5, D6, WPAWN, BPAWN, 0, MOVE_EP);
  EXPECT_TRUE(ep->is_pseudo_legal(take));
  auto gone = position("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(gone->is_pseudo_legal(take));
}

namespace {

// The exchange evaluator written out plainly, step by step as the rule goes:
// both attacker lists in full, a scan along every line, the cheapest
// attacker by a search of the list, the gain list folded at the end. The
// engine's evaluator must give exactly its value on every move.
int reference_see(const Position& s, Move move) {
  static constexpr int value[16] = {0, 99, 9, 5, 3, 3, 1, 99, 9, 5, 3, 3, 1, 0, 0, 0};
  const Square f = move_from(move), t = move_to(move);
  const int m = move_piece(move), x = move_captured(move);
  if (piece_color[m] > BLACK) return 0;
  std::vector<Square> list[2];
  const int* board = s.board;
  auto straight = [](int step) { return step == 16 || step == -16 || step == 1 || step == -1; };
  // First man beyond `from` along `step`; joins when it slides that way.
  auto line_man = [&](Square from, int step) {
    Square q = from + step;
    while (board[q] == EMPTY) q += step;
    if (q == f) return;
    const int c = board[q];
    if (piece_color[c] > BLACK) return;
    const int k = piece_kind[c];
    if (k == QUEEN || k == (straight(step) ? ROOK : BISHOP)) list[piece_color[c]].push_back(q);
  };
  for (Square q : {t - 17, t - 15})
    if (q != f && board[q] == WPAWN) list[WHITE].push_back(q);
  for (Square q : {t + 15, t + 17})
    if (q != f && board[q] == BPAWN) list[BLACK].push_back(q);
  for (int side = 0; side < 2; side++)
    for (const PieceNode* n = s.plist[WKNIGHT + 6 * side]; n; n = n->next)
      if (n->square != f && (attack_table[t - n->square].flags & 0x10)) list[side].push_back(n->square);
  for (int step : {16, -16, 1, -1, 17, 15, -15, -17}) line_man(t, step);
  for (int side = 0; side < 2; side++) {
    const Square k = s.king_square(side);
    if (k != f && (attack_table[t - k].flags & 0x01)) list[side].push_back(k);
  }
  if (piece_color[m] == s.player && attack_table[f - t].step) line_man(f, attack_table[f - t].step);

  std::vector<int> gain{value[x]};
  int on_target = value[m];
  int side = 1 - piece_color[m];
  while (!list[side].empty()) {
    gain.push_back(on_target - gain.back());
    size_t best = 0;
    for (size_t i = 1; i < list[side].size(); i++)
      if (value[board[list[side][i]]] < value[board[list[side][best]]]) best = i;
    const Square a = list[side][best];
    list[side].erase(list[side].begin() + best);
    on_target = value[board[a]];
    if (attack_table[a - t].step) line_man(a, attack_table[a - t].step);
    side = 1 - side;
  }
  for (size_t n = gain.size() - 1; n > 0; n--) gain[n - 1] = std::min(gain[n - 1], -gain[n]);
  return gain[0] * 100;
}

// Every generated move of the position, and of the same position with the
// other side to move, against the reference; returns how many were compared.
int compare_all_moves(Position& s, const std::string& fen) {
  int compared = 0;
  for (int flip = 0; flip < 2; flip++) {
    Move moves[MAX_MOVES];
    const int n = s.gen_all(moves);
    for (int i = 0; i < n; i++) {
      const Move m = moves[i];
      const int want = reference_see(s, m);
      const int got = s.see(m), portable = s.see_portable(m);
      if (got != want || portable != want) {
        ADD_FAILURE() << fen << " " << move_text(m) << ": see " << got << ", without popcnt " << portable
                      << ", reference " << want;
        return compared;
      }
      compared++;
    }
    std::swap(s.player, s.opponent);
  }
  return compared;
}

}  // namespace

TEST(See, MatchesReferenceOnTrickyExchanges) {
  struct Case {
    const char* fen;
    const char* move;
    int value;
  } cases[] = {
      // X-rays on a stacked file: three white men against four black ones;
      // White stops before the queen goes.
      {"3q2k1/3r4/3r4/3p4/8/3R4/3R4/3QK3 w - - 0 1", "d3d5", -400},
      // Queen behind the bishop: Black does better not to recapture.
      {"6k1/8/5q2/4p3/3B4/2Q5/8/6K1 w - - 0 1", "d4e5", 100},
      // En passant: the captured pawn stays on d5 and still blocks the rook.
      {"4k3/2p5/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 0},
      {"3r2k1/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 0},
      // Promotion: the man on the square is still counted as a pawn.
      {"1r2k3/P2n4/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 400},
      {"1r2k3/P7/8/8/8/8/8/1R2K3 w - - 0 1", "a7b8q", 500},
      // A defender pinned to its king still recaptures: pins are not looked at.
      {"8/8/R4p1k/4n3/8/8/8/4R1K1 w - - 0 1", "e1e5", -200},
      // Equal attackers: the one found first is taken first, and what it
      // uncovers decides the exchange.
      {"3q2k1/8/8/3n4/8/3R1B2/8/3RK3 w - - 0 1", "f3d5", 300},
      {"4k3/8/8/3n4/2P1P3/8/8/4K3 w - - 0 1", "e4d5", 300},
      // The man behind the mover stands on a1, square 0.
      {"4qn2/1p3kP1/2pP3p/1p3P2/5p2/1p2B2P/q7/r2r1K1n b - - 0 1", "d1e1", 0},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    Move m = pseudo_legal_move(*s, c.move);
    ASSERT_NE(m, 0u) << c.fen << " " << c.move;
    EXPECT_EQ(reference_see(*s, m), c.value) << c.fen << " " << c.move;
    EXPECT_EQ(s->see(m), c.value) << c.fen << " " << c.move;
    compare_all_moves(*s, c.fen);
  }
}

TEST(See, MatchesReferenceOnRandomPositions) {
  // Random men on random squares (crowded lines, many sliders, promoted
  // extras) and random games from the opening, both sides to move.
  std::mt19937 rng(20261224);
  const char* men = "QQRRBBNNPPPPPPPPqqrrbbnnpppppppp";
  auto s = std::make_unique<Position>();
  long compared = 0;
  for (int round = 0; round < 20000 && !HasFailure(); round++) {
    char grid[64];
    std::fill(grid, grid + 64, '.');
    auto place = [&](char c, int lo, int hi) {
      for (;;) {
        int q = lo + int(rng() % unsigned(hi - lo));
        if (grid[q] == '.') {
          grid[q] = c;
          return;
        }
      }
    };
    place('K', 0, 64);
    place('k', 0, 64);
    const int count = 4 + int(rng() % 24);
    for (int i = 0; i < count; i++) {
      const char c = men[rng() % 32];
      if (c == 'P' || c == 'p') place(c, 8, 56);
      else place(c, 0, 64);
    }
    std::string fen;
    for (int r = 7; r >= 0; r--) {
      int empty = 0;
      for (int fl = 0; fl < 8; fl++) {
        const char c = grid[r * 8 + fl];
        if (c == '.') { empty++; continue; }
        if (empty) fen += char('0' + empty), empty = 0;
        fen += c;
      }
      if (empty) fen += char('0' + empty);
      if (r) fen += '/';
    }
    fen += rng() % 2 ? " w - - 0 1" : " b - - 0 1";
    if (!s->set_fen(fen.c_str())) continue;
    compared += compare_all_moves(*s, fen);
  }
  // Opening play reaches the en-passant and castling shapes random boards miss.
  for (int game = 0; game < 300 && !HasFailure(); game++) {
    s->set_fen(START_FEN);
    for (int ply = 0; ply < 60; ply++) {
      compared += compare_all_moves(*s, "game " + std::to_string(game));
      MoveList list;
      const int legal = s->gen_legal_moves(list);
      if (legal == 0) break;
      s->do_move(list.moves[rng() % unsigned(legal)]);
    }
  }
  EXPECT_GT(compared, 1000000);
}
