// Random legal games from a few published perft positions: after every move
// the incremental state must equal a rebuild, unmaking must restore every
// field, the check flags must name real checkers, evasions and quiet checks
// must agree with the full generator, and the validity test must accept
// exactly the generated moves. A small recursive perft checks the
// generators and make/unmake against published counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "board/position.h"
#include "board_fixture.h"

namespace {

// A few lines of the published perft suite, with their depth-3 counts.
struct PerftCase {
  const char* fen;
  uint64_t depth3;
} const SUITE[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 97862},
    {"4k3/8/8/8/8/8/8/4K2R w K -", 1197},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 13744},
    {"8/8/8/8/8/8/1k6/R3K3 b Q -", 243},
    {"r3k3/1K6/8/8/8/8/8/8 b q -", 1018},
    {"k7/8/8/3p4/4p3/8/8/7K b - -", 102},
    {"7k/8/8/1p6/P7/8/8/7K w - -", 139},
    {"3k4/3pp3/8/8/8/8/3PP3/3K4 w - -", 378},
    {"8/Pk6/8/8/8/8/6Kp/8 w - -", 887},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -", 9483},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 2812},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 9467},
    // Chess960 starts: rooks inside the corners, a king on the g-file.
    {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1", 8912},
    {"1r4kr/p6p/8/8/8/8/P6P/1R4KR w HBhb - 0 1", 7682},
    {"2r1k2r/pp3ppp/8/8/8/8/PP3PPP/2RK3R w KCkc - 0 1", 15608},
};

// Pseudo-legal generation plus a legality test after making, as every caller
// does; the shortcut legality tests must agree with the full one on every
// move: the one after the move, and the pin test that skips it.
uint64_t perft(Position& s, int depth) {
  MoveList list;
  list.count = s.gen_all(list.moves);
  uint64_t n = 0;
  const bool was_in_check = s.attacked(s.opponent, s.king_square(s.player)) != 0;
  const uint64_t exposers = s.king_exposers(s.player);
  for (int i = 0; i < list.count; i++) {
    Move m = list.moves[i];
    s.do_move(m);
    const int exposed = s.attacked(s.player, s.king_square(s.opponent));
    EXPECT_EQ(s.mover_king_attacked(was_in_check), exposed) << move_text(m);
    if (!was_in_check && !s.may_expose_king(m, exposers)) {
      EXPECT_EQ(exposed, 0) << move_text(m);
    }
    if (!exposed) {
      if (depth <= 1) {
        n++;
      } else {
        n += perft(s, depth - 1);
      }
    }
    s.undo_move();
  }
  return n;
}

std::vector<Move> legal_moves(Position& s, int (Position::*gen)(Move*) const) {
  Move moves[MAX_MOVES];
  std::vector<Move> raw(moves, moves + (s.*gen)(moves));
  std::vector<Move> out;
  for (Move m : raw) {
    s.do_move(m);
    if (!s.attacked(s.player, s.king_square(s.opponent))) out.push_back(m);
    s.undo_move();
  }
  return out;
}

// Every field make/unmake touches. A captured man comes back second in its
// list, so lists are kept as sorted square sets.
struct Snapshot {
  int player, opponent, castle, epsquare, fifty, hply;
  int board[128];
  std::string lists[15];
  Square node_squares[128];
  PcsqScore pcsq_score[2];
  int pawn_count[2], piece_material[2], man_count[15], all_man_count;
  uint64_t hash_key, pawn_hash_key;
  uint64_t piece_masks[16], side_masks[2];

  explicit Snapshot(const Position& s)
      : player(s.player), opponent(s.opponent), castle(s.castle), epsquare(s.epsquare),
        fifty(s.fifty), hply(s.hply), all_man_count(s.all_man_count), hash_key(s.hash_key),
        pawn_hash_key(s.pawn_hash_key) {
    for (Square q = 0; q < 128; q++) {
      board[q] = s.board[q];
      node_squares[q] = s.square_node[q]->square;
    }
    for (int c = 0; c < 15; c++) {
      lists[c] = list_text(s, c);
      std::sort(lists[c].begin(), lists[c].end());
      man_count[c] = s.man_count[c];
    }
    for (int i = 0; i < 2; i++) {
      pcsq_score[i] = s.pcsq_score[i];
      pawn_count[i] = s.pawn_count[i];
      piece_material[i] = s.piece_material[i];
      side_masks[i] = s.side_masks[i];
    }
    std::copy(s.piece_masks, s.piece_masks + 16, piece_masks);
  }
  bool operator==(const Snapshot& o) const {
    return player == o.player && opponent == o.opponent && castle == o.castle &&
           epsquare == o.epsquare && fifty == o.fifty && hply == o.hply &&
           !std::memcmp(board, o.board, sizeof board) &&
           std::equal(lists, lists + 15, o.lists) &&
           !std::memcmp(node_squares, o.node_squares, sizeof node_squares) &&
           !std::memcmp(pcsq_score, o.pcsq_score, sizeof pcsq_score) &&
           !std::memcmp(pawn_count, o.pawn_count, sizeof pawn_count) &&
           !std::memcmp(piece_material, o.piece_material, sizeof piece_material) &&
           !std::memcmp(man_count, o.man_count, sizeof man_count) &&
           all_man_count == o.all_man_count && hash_key == o.hash_key &&
           pawn_hash_key == o.pawn_hash_key &&
           !std::memcmp(piece_masks, o.piece_masks, sizeof piece_masks) &&
           !std::memcmp(side_masks, o.side_masks, sizeof side_masks);
  }
};

// The same position rebuilt from its raw fields by init_position.
void expect_matches_rebuild(const Position& s, Position& scratch) {
  for (Square q = 0; q < 128; q++)
    if (on_board(q)) scratch.board[q] = s.board[q];
  scratch.player = s.player;
  scratch.opponent = s.opponent;
  scratch.castle = s.castle;
  std::memcpy(scratch.castle_rules, s.castle_rules, sizeof s.castle_rules);
  std::memcpy(scratch.castle_keys, s.castle_keys, sizeof s.castle_keys);
  std::memcpy(scratch.castle_keep, s.castle_keep, sizeof s.castle_keep);
  scratch.epsquare = s.epsquare;
  scratch.fifty = s.fifty;
  scratch.init_position();
  EXPECT_EQ(s.hash_key, scratch.hash_key);
  EXPECT_EQ(s.pawn_hash_key, scratch.pawn_hash_key);
  EXPECT_EQ(s.all_man_count, scratch.all_man_count);
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(s.pcsq_score[i], scratch.pcsq_score[i]);
    EXPECT_EQ(s.pawn_count[i], scratch.pawn_count[i]);
    EXPECT_EQ(s.piece_material[i], scratch.piece_material[i]);
  }
  for (int c = 0; c < 15; c++) {
    EXPECT_EQ(s.man_count[c], scratch.man_count[c]);
    std::string a = list_text(s, c), b = list_text(scratch, c);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "list " << c;
  }
  // The masks name exactly the men on the board, square by square.
  uint64_t men[16] = {}, sides[2] = {0, 0};
  for (Square q = 0; q < 128; q++) {
    if (!on_board(q) || s.board[q] == EMPTY) continue;
    men[s.board[q]] |= square_bit(q);
    if (s.board[q] != EDGE) sides[piece_color[s.board[q]]] |= square_bit(q);
  }
  for (int c = 0; c < 16; c++) EXPECT_EQ(s.piece_masks[c], men[c]) << "mask of code " << c;
  EXPECT_EQ(s.side_masks[WHITE], sides[WHITE]);
  EXPECT_EQ(s.side_masks[BLACK], sides[BLACK]);
  EXPECT_TRUE(s.validate());
}

// The checker named by the last record really attacks the king.
bool attacks_king(const Position& s, Square from) {
  int c = s.board[from];
  if (piece_color[c] != s.opponent) return false;
  Square k = s.king_square(s.player);
  if (!(attack_table[k - from].flags & piece_mask[c])) return false;
  int kind = piece_kind[c];
  return kind == KING || kind == KNIGHT || kind == PAWN || !s.line_blocked(from, k);
}

}  // namespace

TEST(Perft, PublishedCounts) {
  auto s = position(START_FEN);
  EXPECT_EQ(perft(*s, 1), 20u);
  EXPECT_EQ(perft(*s, 3), 8902u);
  EXPECT_EQ(perft(*s, 4), 197281u);
  for (const PerftCase& c : SUITE) {
    auto p = position(c.fen);
    EXPECT_EQ(perft(*p, 3), c.depth3) << c.fen;
  }
  auto mate = position("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(perft(*mate, 2), 0u);
}

TEST(Property, RandomGames) {
  std::mt19937 rng(12345);
  auto scratch = std::make_unique<Position>();
  std::vector<Move> pool;  // moves generated in earlier positions
  int positions = 0;
  for (const PerftCase& c : SUITE) {
    for (int game = 0; game < 6; game++) {
      auto s = position(c.fen);
      std::vector<Snapshot> before;
      for (int ply = 0; ply < 80; ply++) {
        std::vector<Move> legal = legal_moves(*s, &Position::gen_all);
        bool in_check = s->attacked(s->opponent, s->king_square(s->player)) != 0;
        ASSERT_EQ(s->in_check(), in_check && s->hply > 0) << c.fen << " ply " << ply;
        positions++;

        if (s->in_check()) {
          const HistoryEntry& h = s->hstack[s->hply - 1];
          if (h.checks & 1) EXPECT_TRUE(attacks_king(*s, move_to(h.move)));
          if (h.checks & 2) EXPECT_TRUE(attacks_king(*s, h.check_square));
          std::vector<Move> ev = legal_moves(*s, &Position::gen_evasions);
          std::set<Move> a(ev.begin(), ev.end()), b(legal.begin(), legal.end());
          EXPECT_EQ(a.size(), ev.size()) << "duplicate evasion";
          EXPECT_EQ(a, b) << c.fen << " ply " << ply;
        } else {
          // Quiet checks: every legal quiet checking move other than
          // promotions and castling, and only non-captures.
          Move moves[MAX_MOVES];
          std::set<Move> quiet(moves, moves + s->gen_noncaptures(moves));
          std::vector<Move> chk(moves, moves + s->gen_checks(moves));
          std::set<Move> chk_set(chk.begin(), chk.end());
          EXPECT_EQ(chk_set.size(), chk.size()) << "duplicate check";
          for (Move m : chk) EXPECT_TRUE(quiet.count(m)) << move_text(m);
          for (Move m : quiet) {
            if (move_promotion(m) || (m & MOVE_CASTLE)) continue;
            int square;
            bool legal_move = std::find(legal.begin(), legal.end(), m) != legal.end();
            if (legal_move && s->check_status(m, square))
              EXPECT_TRUE(chk_set.count(m)) << c.fen << " " << move_text(m);
          }
        }
        // is_pseudo_legal: exactly the generated moves, among those of this
        // position and of earlier ones.
        Move moves[MAX_MOVES];
        std::set<Move> generated(moves, moves + s->gen_all(moves));
        for (Move m : generated) EXPECT_EQ(s->is_pseudo_legal(m), 1) << c.fen << " " << move_text(m);
        // Out of check, a move the pin test passes is legal.
        if (!in_check) {
          const uint64_t exposers = s->king_exposers(s->player);
          for (Move m : generated)
            if (!s->may_expose_king(m, exposers)) {
              EXPECT_TRUE(std::find(legal.begin(), legal.end(), m) != legal.end()) << c.fen << " " << move_text(m);
            }
        }
        for (Move m : pool)
          EXPECT_EQ(s->is_pseudo_legal(m), int(generated.count(m))) << c.fen << " " << move_text(m);
        for (Move m : generated)
          if (pool.size() < 600) pool.push_back(m);
          else pool[rng() % pool.size()] = m;

        if (legal.empty()) break;

        before.emplace_back(*s);
        Move m = legal[rng() % legal.size()];
        s->do_move(m);
        expect_matches_rebuild(*s, *scratch);
        if (::testing::Test::HasFailure()) return;
      }
      while (!before.empty()) {
        s->undo_move();
        ASSERT_TRUE(before.back() == Snapshot(*s)) << c.fen << " undo to hply " << s->hply;
        before.pop_back();
      }
    }
  }
  EXPECT_GT(positions, 3000);
}
