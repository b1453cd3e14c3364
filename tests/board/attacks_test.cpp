#include <gtest/gtest.h>

#include "board/position.h"
#include "board_fixture.h"

TEST(Attacks, AttackedBySide) {
  struct Case {
    const char* fen;
    int side;
    const char* square;
    int attacked;
  } cases[] = {
      {START_FEN, WHITE, "f3", 1},  // pawns and the g1 knight
      {START_FEN, WHITE, "e4", 0},
      {START_FEN, BLACK, "f6", 1},
      {START_FEN, BLACK, "e5", 0},
      // A rook sees up to and including the first man, not past it.
      {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", WHITE, "a2", 1},
      {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", WHITE, "a4", 1},
      {"4k3/8/8/8/P7/8/8/R3K3 w - - 0 1", WHITE, "a5", 0},
      // A queen on a diagonal and on a file; a rook never on a diagonal.
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", WHITE, "f6", 1},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", WHITE, "a7", 1},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", WHITE, "f6", 0},
      // Pawns strike forwards only, by colour.
      {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", BLACK, "e4", 1},
      {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", BLACK, "e6", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", BLACK, "d7", 1},  // the king
      // No side but White or Black attacks anything.
      {START_FEN, 2, "f3", 0},
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    EXPECT_EQ(s->attacked(c.side, sq(c.square)), c.attacked) << c.fen << " " << c.square;
  }
}

TEST(Attacks, LineBlocked) {
  auto empty = position("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(empty->line_blocked(A1, H8), 0);
  EXPECT_EQ(empty->line_blocked(H8, A1), 0);
  EXPECT_EQ(empty->line_blocked(A1, B3), 1);  // no line
  EXPECT_EQ(empty->line_blocked(C3, D4), 0);  // adjacent
  EXPECT_EQ(empty->line_blocked(E1, E8), 0);  // both ends hold kings: the ends do not count
  EXPECT_EQ(empty->line_blocked(A1, H1), 1);  // the king on e1 is between
}

TEST(Attacks, PinnedDirection) {
  struct Case {
    const char* fen;
    const char* square;
    int side;
    int direction;
  } cases[] = {
      // The step from the king towards the pinned man.
      {"4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", "d2", WHITE, 15},
      {"4k3/8/8/8/1r6/8/3N4/4K3 w - - 0 1", "d2", WHITE, 0},  // a rook does not pin on a diagonal
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2", WHITE, 16},
      {"4k3/4r3/8/8/8/4B3/4N3/4K3 w - - 0 1", "e3", WHITE, 0},  // a second man shields
      {"4k3/4R3/8/8/8/8/4B3/4K3 w - - 0 1", "e2", WHITE, 0},    // own rook behind
      {"4k3/8/8/8/8/4B3/8/r3K3 w - - 0 1", "e3", WHITE, 0},     // not on a line with a pinner
      {"4k3/8/8/8/8/8/8/r2NK3 w - - 0 1", "d1", WHITE, -1},
      {"4k3/8/2n5/8/Q7/8/8/4K3 b - - 0 1", "c6", BLACK, -17},
      {"k7/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", WHITE, 0},       // nothing beyond: the edge
  };
  for (const Case& c : cases) {
    auto s = position(c.fen);
    EXPECT_EQ(s->pinned_direction(sq(c.square), c.side), c.direction) << c.fen;
  }
}
