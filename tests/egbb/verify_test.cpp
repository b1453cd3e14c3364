// The 4-man tables checked against themselves: every entry is exactly what
// the entries of its successors imply (distance to mate included), which
// holds for the true values only.  Plus facts published about these endings.
#include "egbb/bitbase_file.h"
#include "egbb/bitbase_moves.h"
#include "egbb_fixture.h"

namespace {

using egbb::Position;

// How good a plies count is for the side to move (odd a win, even a loss,
// -1 a draw): quick wins first, slow losses before quick ones.
int merit(int plies) {
  if (plies < 0) return 0;
  return (plies & 1) ? 1000 - plies : -1000 + plies;
}
// The side to move's plies from an entry, -1 for a draw.
int plies_of(uint8_t entry) { return entry == egbb::ENTRY_DRAW ? -1 : entry - 1; }

// The entry a position must have, from its successors' entries.
uint8_t implied_entry(egbb::TableStore& store, const Position& p, bool& missing) {
  bool any = false;
  int best = 0;
  egbb::for_each_move(p, [&](const egbb::Successor& s) {
    uint8_t e = store.entry(s.pos);
    if (e == egbb::ENTRY_NONE) missing = true;
    int theirs = plies_of(e);
    Position after;
    if (s.ep_square >= 0 && egbb::ep_capture(s.pos, s.ep_square, after)) {
      // The opponent may also take en passant: it picks the better.
      uint8_t c = store.entry(after);
      if (c == egbb::ENTRY_NONE) missing = true;
      int via_capture = c == egbb::ENTRY_DRAW ? -1 : c;  // their plies through it
      if (merit(via_capture) > merit(theirs)) theirs = via_capture;
    }
    int mine = theirs < 0 ? -1 : theirs + 1;
    if (!any || merit(mine) > merit(best)) best = mine;
    any = true;
  });
  if (!any) return egbb::in_check(p, p.stm) ? 1 : egbb::ENTRY_DRAW;
  return best < 0 ? egbb::ENTRY_DRAW : uint8_t(best + 1);
}

void verify(const char* name) {
  egbb::TableStore store;
  if (!egbb_test::open_tables(store, {name})) GTEST_SKIP() << name << " not generated";
  int id = egbb::ending_by_name(name);
  const egbb::Ending& e = egbb::ending(id);
#ifdef TALVERN_SANITIZED
  const uint64_t stride = 61;  // a sample: the full walk is for the optimised build
#else
  const uint64_t stride = 1;
#endif
  uint64_t checked = 0, wrong = 0;
  for (uint64_t i = 0; i < e.size; i += stride) {
    Position p;
    if (!egbb::position_at(id, i, p) || !egbb::is_legal(p)) continue;
    bool missing = false;
    uint8_t stored = store.entry(p);
    uint8_t implied = implied_entry(store, p, missing);
    ASSERT_FALSE(missing) << name << ": a table it leads into is missing";
    checked++;
    if (stored != implied && ++wrong <= 5)
      ADD_FAILURE() << name << " index " << i << ": stored " << int(stored) << ", implied "
                    << int(implied);
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(checked, e.size / stride / 4);
}

TEST(BitbaseVerifier, KQKR) { verify("kqkr"); }
TEST(BitbaseVerifier, KRKP) { verify("krkp"); }
TEST(BitbaseVerifier, KPKP) { verify("kpkp"); }
TEST(BitbaseVerifier, KBNK) { verify("kbnk"); }

// The longest win of a table for the stronger side to move, in plies.
int longest_win(egbb::TableStore& store, const char* name) {
  int id = egbb::ending_by_name(name);
  int longest = 0;
  for (uint64_t i = 0; i < egbb::ending(id).size; i++) {
    Position p;
    if (!egbb::position_at(id, i, p) || p.stm != 0 || !egbb::is_legal(p)) continue;
    int plies = plies_of(store.entry(p));
    if (plies > longest && (plies & 1)) longest = plies;
  }
  return longest;
}

TEST(BitbaseFacts, LongestWins) {
  egbb::TableStore store;
  if (!egbb_test::open_tables(store, {"kqkr", "kbnk", "krkn"}))
    GTEST_SKIP() << "tables not generated";
  EXPECT_EQ(longest_win(store, "kqkr"), 69);  // mate in 35
  EXPECT_EQ(longest_win(store, "kbnk"), 65);  // mate in 33
  EXPECT_EQ(longest_win(store, "krkn"), 79);  // mate in 40
}

TEST(BitbaseFacts, ClassicPositionsByProbe) {
  egbb::TableStore store;
  if (!egbb_test::open_tables(store, {"krkp", "kpkp", "kqkr"})) GTEST_SKIP() << "tables not generated";
  using egbb_test::position;
  struct Case {
    const char* what;
    Position p;
    int result;  // 1 side to move wins, 0 draw, -1 loses
  } cases[] = {
      // The pawn beats the rook: 1.c7 Rd6+ 2.Kb5 Rd5+ 3.Kb4 Rd4+ 4.Kb3 Rd3+
      // 5.Kc2 Rd4 6.c8=R!, and a queen would be stalemate.
      {"Saavedra", position(0, {"Kb6", "Pc6", "ka1", "rd5"}), 1},
      // The king catches the pawn and helps its own at once.
      {"Reti", position(0, {"Kh8", "Pc6", "ka6", "ph5"}), 0},
      // A pawn far from its king falls to the rook.
      {"rook catches the pawn", position(0, {"Ke4", "Rd1", "kh8", "pa6"}), 1},
      // Queen against rook wins from an ordinary position.
      {"queen wins", position(0, {"Ke1", "Qd1", "ke8", "rh8"}), 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(egbb::is_legal(c.p)) << c.what;
    int score = store.probe(c.p.stm, c.p.sq[0], c.p.sq[1], c.p.piece[2], c.p.sq[2], c.p.piece[3],
                            c.p.sq[3], 0, 0);
    ASSERT_NE(score, egbb::NO_ANSWER) << c.what;
    EXPECT_EQ((score > 0) - (score < 0), c.result) << c.what << ": " << score;
  }
}

// Generation is deterministic: the same 3-man file every time.
TEST(BitbaseGenerator, SmallTableChecksumIsFixed) {
  const egbb::TableSet& t = egbb_test::three_man_tables();
  int kpk = egbb::ending_by_name("kpk");
  EXPECT_EQ(egbb::table_checksum(t.data[kpk], egbb::ending(kpk).size), 0xccf410e671e75012ULL);
}

}  // namespace
