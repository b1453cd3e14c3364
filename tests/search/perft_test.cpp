/*
 * Checks the move generator by counting leaf positions to a fixed depth and comparing them with
 * known totals. Each case builds a fresh searcher from a FEN, so no state carries over between
 * cases. Standard output is captured around the perft calls, which keeps anything printed there
 * out of the test log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "perft_cases.h"
#include "search_fixture.h"

namespace {

TEST(Perft, PublishedSuite) {
  for (const PerftCase& c : PERFT_SUITE) {
    auto s = position(c.fen);
    uint64_t key = s->hash_key;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(s->perft(c.depth), c.leaves) << c.fen << " depth " << c.depth;
    ::testing::internal::GetCapturedStdout();
    // Every move made is taken back.
    EXPECT_EQ(s->hash_key, key);
    EXPECT_EQ(s->hply, 0);
    EXPECT_EQ(s->ply, 0);
  }
}

TEST(Perft, Chess960) {
  for (const PerftCase& c : PERFT_960) {
    auto s = position(c.fen);
    const std::string fen = s->fen_text();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(s->perft(c.depth), c.leaves) << c.fen << " depth " << c.depth;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s->fen_text(), fen);
  }
}

TEST(Perft, DeeperCounts) {
  struct { const char* fen; int depth; uint64_t leaves; } cases[] = {
      {START_FEN, 5, 4865609},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
  };
  for (auto c : cases) {
    auto s = position(c.fen);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(s->perft(c.depth), c.leaves) << c.fen;
    ::testing::internal::GetCapturedStdout();
  }
}

// The first position is checkmate and the second stalemate. With no legal root move there is
// nothing to descend into, so depth 3 must give 0 just as depth 1 does.
TEST(Perft, MateAndStalemateHaveNoLeaves) {
  for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -",
                          "7k/5Q2/6K1/8/8/8/8/8 b - -"})
    for (int depth : {1, 3}) EXPECT_EQ(position(fen)->perft(depth), 0u) << fen;
}

// The progress callback sees each legal root move once, and none at depth 1
// where the root moves are the leaves; perft itself prints nothing.
std::vector<Move> root_moves_seen;

TEST(Perft, ProgressOncePerLegalRootMove) {
  // In the last case the rook on e7 checks the king on e1. Of its five neighbouring squares e2
  // stays on the rook's file, leaving d1, d2, f1 and f2, hence 4 calls.
  struct { const char* fen; int depth; size_t calls; } cases[] = {
      {START_FEN, 1, 0}, {START_FEN, 2, 20}, {START_FEN, 3, 20},
      {"4k3/4r3/8/8/8/8/8/4K3 w - -", 2, 4},  // in check: only the legal replies
  };
  for (auto c : cases) {
    auto s = position(c.fen);
    // The list outlives each case, so leftovers would inflate the next count.
    root_moves_seen.clear();
    ::testing::internal::CaptureStdout();
    s->perft(c.depth, [](Move m) { root_moves_seen.push_back(m); });
    // Without a callback nothing may be recorded: a callback kept from the call above would make
    // 40 entries out of 20.
    s->perft(c.depth);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(root_moves_seen.size(), c.calls) << c.fen << " depth " << c.depth;
    // std::unique finds only adjacent duplicates, so a copy is sorted first.
    std::vector<Move> sorted = root_moves_seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << c.fen;
  }
}

TEST(Perft, StaleSearchRecordsDoNotLeakIn) {
  // Records left over from a search: a hash move of the wrong side and killers.
  auto s = position(START_FEN);
  Move e4 = find_move(*s, "e2-e4");
  // Every ply gets the White move, so it is also present where Black is to move.
  for (PlyRecord& r : s->stack) {
    r.hash_move = e4;
    r.killer[0] = e4;
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(s->perft(3), 8902u);
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
