#include "search/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "search_fixture.h"

namespace {

struct Picked {
  std::vector<std::string> moves;
  std::vector<int> stages;  // gen_stage while each move was handed out
};

Picked pick_all(Searcher& s, bool quiescence) {
  Picked out;
  s.pstack->gen_stage = STAGE_START;
  while (Move m = quiescence ? s.next_qmove() : s.next_move()) {
    EXPECT_EQ(s.pstack->current_move, m);
    out.moves.push_back(move_text(m));
    out.stages.push_back(s.pstack->gen_stage);
    if (out.moves.size() > MAX_MOVES) break;
  }
  // A spent picker stays spent.
  EXPECT_EQ(quiescence ? s.next_qmove() : s.next_move(), 0u);
  return out;
}

std::vector<std::string> generated(Searcher& s) {
  MoveList list;
  list.count = s.gen_all(list.moves);
  std::vector<std::string> out;
  for (int i = 0; i < list.count; i++) out.push_back(move_text(list.moves[i]));
  return out;
}

void expect_prefix_and_suffix(const std::vector<std::string>& got,
                              const std::vector<std::string>& head,
                              const std::vector<std::string>& tail) {
  ASSERT_GE(got.size(), head.size() + tail.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + head.size()), head);
  EXPECT_EQ(std::vector<std::string>(got.end() - tail.size(), got.end()), tail);
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_history(); }
  void TearDown() override { clear_history(); }

  // Puts the node at `ply` with the given hash move and killers (own, two up).
  static void place(Searcher& s, int ply, const char* hash, const char* k0, const char* k1,
                    const char* up0, const char* up1) {
    // "Qd1-h5" is blocked in the position used, so it is built by hand.
    auto mv = [&](const char* t) {
      if (!t) return Move(0);
      if (std::string(t) == "Qd1-h5") return make_move(D1, H5, WQUEEN);
      return find_move(s, t);
    };
    Move moves[5] = {mv(hash), mv(k0), mv(k1), mv(up0), mv(up1)};
    s.ply = ply;
    s.pstack = s.stack + ply;
    s.pstack->hash_move = moves[0];
    s.pstack->killer[0] = moves[1];
    s.pstack->killer[1] = moves[2];
    if (ply >= 2) {
      s.stack[ply - 2].killer[0] = moves[3];
      s.stack[ply - 2].killer[1] = moves[4];
    }
  }
};

// White: Ka1 Qd1 Nf3; Black: Kh8 Re5 (hanging), pawns d4 and c5 (d4 defended).
// Captures: Nf3xd4 and Qd1xd4 lose, Nf3xe5 wins.
constexpr const char* MIXED = "7k/8/8/2p1r3/3p4/5N2/8/K2Q4 w - -";
// The same without the rook: every capture loses.
constexpr const char* ALL_LOSING = "7k/8/8/2p5/3p4/5N2/8/K2Q4 w - -";

TEST_F(PickerTest, MainPickerOrderAndDuplicates) {
  struct Case {
    const char* name;
    const char* fen;
    int ply;
    const char *hash, *k0, *k1, *up0, *up1;
    std::vector<std::string> head, tail;
  } cases[] = {
      // Hash capture first and once; killer two up equal to killer[0] once;
      // a killer that is not pseudo-legal (Qd1-h5 is blocked) is dropped.
      {"hash capture, duplicate killer", MIXED, 2, "Nf3xe5", "Qd1-d3", "Ka1-b1", "Qd1-d3",
       "Qd1-h5", {"Nf3xe5", "Qd1-d3", "Ka1-b1", "Qd1-h1", "Nf3-h4"},
       {"Qd1-b1", "Ka1-b2", "Ka1-a2", "Nf3xd4", "Qd1xd4"}},
      // Killers two plies up are ignored at ply 1: the king moves stay in
      // generation order among the non-captures.
      {"ply 1", MIXED, 1, nullptr, "Qd1-d3", nullptr, "Ka1-a2", "Ka1-b2",
       {"Nf3xe5", "Qd1-d3", "Qd1-h1", "Nf3-h4"},
       {"Ka1-b2", "Ka1-a2", "Ka1-b1", "Nf3xd4", "Qd1xd4"}},
      // Killer equal to the hash move is not repeated; two-up killers slot in
      // between killer[0] and killer[1].
      {"killer equals hash move", MIXED, 2, "Qd1-d3", "Qd1-d3", "Ka1-b1", "Ka1-a2", "Ka1-b1",
       {"Qd1-d3", "Nf3xe5", "Ka1-a2", "Ka1-b1", "Qd1-h1", "Nf3-h4"},
       {"Qd1-b1", "Ka1-b2", "Nf3xd4", "Qd1xd4"}},
      // All captures losing: they come after every non-capture, best first.
      {"all captures losing", ALL_LOSING, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
       {"Qd1-h1", "Nf3-h4", "Nf3-d2"}, {"Ka1-a2", "Ka1-b1", "Nf3xd4", "Qd1xd4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = position(c.fen);
    place(*s, c.ply, c.hash, c.k0, c.k1, c.up0, c.up1);
    history_table[WHITE][history_index(find_move(*s, "Qd1-h1"))] = 5;
    history_in_use = true;  // as the cutoff that set the counter would have
    std::vector<std::string> all = generated(*s);
    Picked p = pick_all(*s, false);
    expect_prefix_and_suffix(p.moves, c.head, c.tail);
    // Every generated move exactly once, nothing else.
    std::vector<std::string> a = p.moves, b = all;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }
}

TEST_F(PickerTest, NoncapturesHandedOutInTheirOwnStage) {
  auto s = position(MIXED);
  place(*s, 2, "Nf3xe5", "Qd1-d3", nullptr, nullptr, nullptr);
  Picked p = pick_all(*s, false);
  for (size_t i = 0; i < p.moves.size(); i++) {
    const std::string& m = p.moves[i];
    bool quiet = m.find('x') == std::string::npos;
    bool killer = m == "Qd1-d3";
    EXPECT_EQ(p.stages[i] == STAGE_NONCAPTURES + 1, quiet && !killer) << m;
  }
  EXPECT_EQ(p.stages.front(), STAGE_HASH_MOVE + 1);
  EXPECT_EQ(p.stages.back(), STAGE_LOSING_CAPTURES + 1);
}

// Black in check from Rh8 after Rh7-h8+: king moves d7, f7, e7; Ng6 blocks on
// f8 or takes (winning: Be5 recaptures a knight for a rook); Qh4xh8 loses the
// queen to the bishop.
// Killers score 90 down to 75 and exchange values come in whole pawns, so a
// capture that wins material goes before the killers and an even one after.
constexpr const char* CHECK_SETUP = "4k3/7R/6n1/4B3/7q/8/7R/K7 w - -";
// The same with a rook on h4: Rh4xh8 trades rooks evenly.
constexpr const char* CHECK_EVEN_TRADE = "4k3/7R/6n1/4B3/7r/8/7R/K7 w - -";

TEST_F(PickerTest, EvasionsAreOneBatch) {
  struct Case {
    const char* name;
    const char* fen;
    bool quiescence;
    const char *hash, *k0, *k1, *up0, *up1;
    std::vector<std::string> order;
  } cases[] = {
      {"hash and killers", CHECK_SETUP, false, "Qh4xh8", "Ke8-f7", nullptr, nullptr, "Ng6-f8",
       {"Qh4xh8", "Ng6xh8", "Ke8-f7", "Ng6-f8", "Ke8-e7", "Ke8-d7"}},
      {"all four killers", CHECK_SETUP, false, nullptr, "Ke8-f7", "Ke8-d7", "Ke8-e7", "Ng6-f8",
       {"Ng6xh8", "Ke8-f7", "Ke8-e7", "Ke8-d7", "Ng6-f8", "Qh4xh8"}},
      {"even trade after killers", CHECK_EVEN_TRADE, false, nullptr, "Ke8-f7", nullptr,
       nullptr, nullptr, {"Ng6xh8", "Ke8-f7", "Rh4xh8", "Ke8-e7", "Ke8-d7", "Ng6-f8"}},
      {"plain", CHECK_SETUP, false, nullptr, nullptr, nullptr, nullptr, nullptr,
       {"Ng6xh8", "Qh4xh8", "Ke8-e7", "Ke8-d7", "Ke8-f7", "Ng6-f8"}},
      // The quiescence picker ignores hash move and killers.
      {"quiescence", CHECK_SETUP, true, "Ke8-f7", "Ke8-d7", nullptr, nullptr, nullptr,
       {"Ng6xh8", "Qh4xh8", "Ke8-e7", "Ke8-d7", "Ke8-f7", "Ng6-f8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_history();
    auto s = position(c.fen);
    s->do_move(find_move(*s, "Rh7-h8"));
    ASSERT_TRUE(s->in_check());
    place(*s, 2, c.hash, c.k0, c.k1, c.up0, c.up1);
    history_table[BLACK][history_index(find_move(*s, "Ke8-e7"))] = 3;
    history_table[BLACK][history_index(find_move(*s, "Ke8-d7"))] = 1;
    s->pstack->check_budget = 8;
    Picked p = pick_all(*s, c.quiescence);
    EXPECT_EQ(p.moves, c.order);
    for (int stage : p.stages) EXPECT_EQ(stage, c.quiescence ? int(QSTAGE_EVASIONS) : int(STAGE_EVASIONS));
  }
}

TEST_F(PickerTest, QuiescenceDropsLosingCapturesAndChecks) {
  // Qg1xg4 wins a knight, Rd1xd5 loses the rook to e6. Quiet checks: Qg1-h2
  // hangs the queen to the knight; Qg1-d4 and Qg1-h1 are safe.
  auto s = position("7k/8/4p3/3p4/6n1/8/8/K2R2Q1 w - -");
  s->pstack->check_budget = 8;
  EXPECT_EQ(pick_all(*s, true).moves,
            (std::vector<std::string>{"Qg1xg4", "Qg1-d4", "Qg1-h1"}));
  s->pstack->check_budget = 0;
  EXPECT_EQ(pick_all(*s, true).moves, (std::vector<std::string>{"Qg1xg4"}));
}

// One move of a random game, captures preferred so that the games reach
// crowded exchanges; false when the game is over.
bool play_random_move(Searcher& s, std::mt19937& rng) {
  MoveList list;
  const int legal = s.gen_legal_moves(list);
  if (legal == 0) return false;
  int pick = int(rng() % unsigned(legal));
  for (int i = 0; i < legal && !move_is_capture(list.moves[pick]); i++)
    if (move_is_capture(list.moves[i]) && rng() % 2) pick = i;
  s.do_move(list.moves[pick]);
  return true;
}

// The quiescence picker works out exchange values lazily; what it hands out
// must be what scoring every capture first gives: losing ones dropped, then
// the best first by repeated selection (the earliest of equals, swapped to
// the front), then the quiet checks that do not hang, in generation order.
std::vector<Move> eager_quiescence_order(Searcher& s) {
  MoveList r;
  r.count = s.gen_captures(r.moves);
  std::vector<Move> moves;
  std::vector<int> scores;
  for (int i = 0; i < r.count; i++) {
    const Move m = r.moves[i];
    const int v = s.see(m);
    // What lets the picker hand out some captures unvalued: the exchange
    // never loses more than the capturer (a king aside).
    if (piece_kind[move_piece(m)] != KING) {
      EXPECT_GE(v, s.see_bound(m) - 100 * piece_value[move_piece(m)]) << move_text(m);
    }
    if (v >= 0) moves.push_back(m), scores.push_back(v);
  }
  for (size_t pos = 0; pos < moves.size(); pos++) {
    size_t best = pos;
    for (size_t i = pos + 1; i < moves.size(); i++)
      if (scores[i] > scores[best]) best = i;
    std::swap(moves[pos], moves[best]);
    std::swap(scores[pos], scores[best]);
  }
  r.count = s.gen_checks(r.moves);
  for (int i = 0; i < r.count; i++)
    if (s.see(r.moves[i]) == 0) moves.push_back(r.moves[i]);
  return moves;
}

TEST_F(PickerTest, QuiescenceOrderMatchesScoringEverythingFirst) {
  std::mt19937 rng(7);
  auto s = position(START_FEN);
  int positions = 0;
  for (int game = 0; game < 60; game++) {
    s->set_fen(START_FEN);
    for (int ply = 0; ply < 80; ply++) {
      if (!s->in_check()) {
        const std::vector<Move> want = eager_quiescence_order(*s);
        s->pstack->check_budget = 8;
        s->pstack->gen_stage = STAGE_START;
        std::vector<Move> got;
        while (Move m = s->next_qmove()) got.push_back(m);
        ASSERT_EQ(got, want) << "game " << game << " ply " << ply;
        positions++;
      }
      if (!play_random_move(*s, rng)) break;
    }
  }
  EXPECT_GT(positions, 2000);
}

// The same for the main picker, which also works out exchange values and
// sorts lazily: what it hands out must be what this gives, the picker as it
// reads when every score is known first. Hash move; captures by repeated
// selection until the best left loses, the losing rest set aside as that
// selection left them; killers; non-captures by repeated selection; the
// losing captures by repeated selection.
void select_down(std::vector<Move>& moves, std::vector<int>& scores, size_t pos) {
  size_t best = pos;
  for (size_t i = pos + 1; i < moves.size(); i++)
    if (scores[i] > scores[best]) best = i;
  std::swap(moves[pos], moves[best]);
  std::swap(scores[pos], scores[best]);
}

std::vector<Move> eager_main_order(Searcher& s) {
  const Move hash = s.pstack->hash_move;
  Move killers[4];
  s.node_killers(killers);
  std::vector<Move> out;
  if (hash) out.push_back(hash);

  MoveList list;
  list.count = s.gen_captures(list.moves);
  std::vector<Move> captures(list.moves, list.moves + list.count);
  std::vector<int> values;
  for (Move m : captures) values.push_back(m == hash ? SKIP_MARKER : s.see(m));
  size_t bad = captures.size();
  for (size_t pos = 0; pos < captures.size(); pos++) {
    select_down(captures, values, pos);
    if (values[pos] < 0) {
      bad = pos;
      break;
    }
    out.push_back(captures[pos]);
  }

  std::vector<Move> tried{hash, killers[0], killers[1], killers[2], killers[3]};
  std::vector<Move> killer_moves;
  for (Move m : killers)
    if (m && m != hash && std::count(killer_moves.begin(), killer_moves.end(), m) == 0 &&
        s.is_pseudo_legal(m))
      killer_moves.push_back(m), out.push_back(m);

  list.count = s.gen_noncaptures(list.moves);
  std::vector<Move> quiet(list.moves, list.moves + list.count);
  std::vector<int> scores;
  for (int i = 0; i < list.count; i++) {
    const int64_t h = std::min<int64_t>(64 * int64_t(history_of(s.player, quiet[i])), int64_t(1) << 29);
    scores.push_back(std::count(tried.begin(), tried.end(), quiet[i]) ? SKIP_MARKER
                                                                      : int32_t(h - i + NONCAPTURE_BASE));
  }
  for (size_t pos = 0; pos < quiet.size(); pos++) {
    select_down(quiet, scores, pos);
    if (scores[pos] == SKIP_MARKER) break;
    out.push_back(quiet[pos]);
  }

  std::vector<Move> losing(captures.begin() + bad, captures.end());
  std::vector<int> losing_values(values.begin() + bad, values.end());
  for (size_t pos = 0; pos < losing.size(); pos++) {
    select_down(losing, losing_values, pos);
    if (losing_values[pos] == SKIP_MARKER) break;
    out.push_back(losing[pos]);
  }
  return out;
}

TEST_F(PickerTest, MainOrderMatchesScoringEverythingFirst) {
  std::mt19937 rng(11);
  auto s = position(START_FEN);
  std::vector<Move> earlier_quiet;  // killers from other positions, mostly not pseudo-legal here
  int positions = 0, with_losing = 0;
  for (int game = 0; game < 40; game++) {
    s->set_fen(START_FEN);
    for (int ply = 0; ply < 80; ply++) {
      MoveList all;
      all.count = s->gen_all(all.moves);
      if (!s->in_check() && all.count > 0) {
        auto any = [&](const std::vector<Move>& pool) {
          return pool.empty() || rng() % 4 == 0 ? Move(0) : pool[rng() % pool.size()];
        };
        std::vector<Move> quiet;
        for (int i = 0; i < all.count; i++)
          if (!move_is_capture(all.moves[i])) quiet.push_back(all.moves[i]);
        // History: nothing, small counts, or counts past the score's cap.
        clear_history();
        if (game % 3 != 0) {
          for (Move m : quiet)
            if (rng() % 3 == 0) history_table[s->player][history_index(m)] = int(rng() % 8) << (game % 3 == 2 ? 22 : 0);
          history_in_use = true;
        }
        s->ply = 2;
        s->pstack = s->stack + 2;
        s->pstack->hash_move = rng() % 3 ? all.moves[rng() % all.count] : 0;
        s->pstack->killer[0] = any(quiet);
        s->pstack->killer[1] = any(rng() % 2 ? quiet : earlier_quiet);
        s->stack[0].killer[0] = any(quiet);
        s->stack[0].killer[1] = any(earlier_quiet);
        const std::vector<Move> want = eager_main_order(*s);
        s->pstack->gen_stage = STAGE_START;
        std::vector<Move> got;
        while (Move m = s->next_move()) {
          got.push_back(m);
          // The search reads the value of a capture handed out by value.
          const PlyRecord& r = *s->pstack;
          if (handing_out(r.gen_stage, STAGE_CAPTURES) || handing_out(r.gen_stage, STAGE_LOSING_CAPTURES)) {
            ASSERT_EQ(r.scores[r.current - 1], s->see(m)) << move_text(m);
          }
          if (got.size() > MAX_MOVES) break;
        }
        if (s->pstack->bad_start != -1) with_losing++;
        ASSERT_EQ(got, want) << "game " << game << " ply " << ply;
        s->ply = 0;
        s->pstack = s->stack;
        positions++;
        earlier_quiet = quiet;
      }
      if (!play_random_move(*s, rng)) break;
    }
  }
  EXPECT_GT(positions, 1500);
  EXPECT_GT(with_losing, 200);
}

TEST_F(PickerTest, CutoffUpdatesKillersAndHistory) {
  auto s = position(MIXED);
  Move a = find_move(*s, "Qd1-d3"), b = find_move(*s, "Ka1-b1"), cap = find_move(*s, "Nf3xe5");
  s->note_cutoff(a);
  s->note_cutoff(b);
  s->note_cutoff(b);  // already killer[0]: killers unchanged, history still counts
  s->note_cutoff(cap);  // captures touch neither
  EXPECT_EQ(s->pstack->killer[0], b);
  EXPECT_EQ(s->pstack->killer[1], a);
  EXPECT_EQ(history_of(WHITE, b), 2);
  EXPECT_EQ(history_of(WHITE, a), 1);
  EXPECT_EQ(history_of(WHITE, cap), 0);
  EXPECT_EQ(history_of(BLACK, b), 0);
}

// With the bounded history a deep cutoff's bonus can exceed a small bound;
// each counter must still stay within it, cutoff after cutoff, for the
// move that cuts off and for the quiet move searched before it.
TEST_F(PickerTest, BoundedHistoryStaysWithinItsBoundAtAnyDepth) {
  for (int bound : {1, 100, 5000, 30000}) {
    PersonalityParams p = built_in_personality();
    p.history_max = bound;
    use_personality(p);
    clear_history();
    auto s = position(MIXED);
    const Move a = find_move(*s, "Qd1-d3"), b = find_move(*s, "Ka1-b1");
    {
      TestRun run(*s);
      s->pstack->depth = 30 * DEPTH_UNIT;
      for (int i = 0; i < 8; i++) {
        s->pstack->quiet_count = 1;
        s->pstack->quiets[0] = b;
        s->note_cutoff(a);
      }
      s->run = nullptr;
    }
    EXPECT_GT(history_of(WHITE, a), 0) << bound;
    EXPECT_LE(history_of(WHITE, a), bound) << bound;
    EXPECT_LT(history_of(WHITE, b), 0) << bound;
    EXPECT_GE(history_of(WHITE, b), -bound) << bound;
  }
  use_personality(built_in_personality());
}

// A helper's tables: its cutoffs count there alone, they survive from one
// split point to the next, and after clear_history they are zeroed before
// the helper next works.
TEST_F(PickerTest, HelperTablesAreItsOwnAndClearedBeforeItsNextWork) {
  auto helper = std::make_unique<HistoryTables>();
  auto s = position(MIXED);
  const Move a = find_move(*s, "Qd1-d3");
  own_history = helper.get();
  catch_up_history();
  s->note_cutoff(a);
  helper->cont[7][9] = 11;
  helper->cont_used = true;
  catch_up_history();  // no clear since: kept
  const int32_t kept = history_of(WHITE, a);
  clear_history();
  catch_up_history();
  const int32_t after = history_of(WHITE, a);
  own_history = &main_history_tables;
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(helper->cont[7][9], 0);
  EXPECT_FALSE(helper->in_use);
  EXPECT_EQ(history_of(WHITE, a), 0) << "the main thread's table untouched";
}

}  // namespace
