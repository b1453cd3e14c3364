// The engine's side of the bitbase library, against a stand-in library that
// records its arguments: loading, the slot order and the encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "eval/bitbase.h"
#include "fake_egbb/fake_egbb.h"

namespace {

TEST(Bitbase, LoadsTheLibraryAndHandsItFolderCacheAndLoadType) {
  ASSERT_TRUE(load_egbb(FAKE_EGBB_DIR, 4 << 20, 7));
  FakeEgbb fake;
  ASSERT_TRUE(fake.attach(FAKE_EGBB_DIR));
  EXPECT_EQ(std::string(fake.path()), FAKE_EGBB_DIR) << "the folder, not the file";
  EXPECT_EQ(fake.cache(), 4 << 20);
  EXPECT_EQ(fake.type(), 7);
  EXPECT_EQ(fake.loads(), 1);
}

TEST(Bitbase, SlotOrderAndEncodings) {
  ASSERT_TRUE(load_egbb(FAKE_EGBB_DIR, 0, 1));
  FakeEgbb fake;
  ASSERT_TRUE(fake.attach(FAKE_EGBB_DIR));
  struct Case {
    const char* fen;
    std::vector<int> args;  // side, kings, then three (piece, square) slots
  } cases[] = {
      // King and queen against king: piece1 = 2, the rest 0.
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", {0, 4, 60, 2, 3, 0, 0, 0, 0}},
      // Rook and pawn against bishop: White pawn, White rook, Black bishop.
      {"4k3/8/8/8/2b5/8/1P6/R3K3 b - - 0 1", {1, 4, 60, 6, 9, 3, 0, 10, 26}},
      // Every kind in its turn: White knight before the queen, Black pawn
      // before the Black rook; squares are rank * 8 + file (h8 = 63).
      {"6rk/8/8/8/8/8/p7/K3Q1N1 w - - 0 1", {0, 0, 63, 5, 6, 2, 4, 12, 8}},
      {"7k/8/8/8/8/8/8/K7 b - - 0 1", {1, 0, 63, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Position s;
    ASSERT_TRUE(s.set_fen(c.fen)) << c.fen;
    fake.answer(-150);
    int score = 0;
    int before = fake.probes();
    EXPECT_TRUE(probe_bitbase(s, score)) << c.fen;
    EXPECT_EQ(score, -150);
    ASSERT_EQ(fake.probes(), before + 1);
    std::vector<int> got(fake.last(), fake.last() + 9);
    EXPECT_EQ(got, c.args) << c.fen;
  }
  // No answer: false, and 99999 in the score.
  Position s;
  ASSERT_TRUE(s.set_fen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"));
  fake.answer(EGBB_NO_ANSWER);
  int score = 0;
  EXPECT_FALSE(probe_bitbase(s, score));
  EXPECT_EQ(score, EGBB_NO_ANSWER);
}

TEST(Bitbase, MissingLibraryOrEntryPointIsNotLoaded) {
  for (const char* folder : {"/nonexistent/", FAKE_EGBB_PARTIAL_DIR}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_egbb(folder, 0, 1)) << folder;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << folder;  // the start-up reports it
  }
  // The library without its probe is let go again.
  std::string partial = std::string(FAKE_EGBB_PARTIAL_DIR) + "egbbso.so";
  EXPECT_EQ(dlopen(partial.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
