// Many short searches at eight to sixteen threads, as a fast game plays
// them: helpers fall idle and block between split points and between
// searches, and every search must end on its own limit. A watchdog fails a
// search that outlives its limit by more than a second and prints the
// threads' states.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "driver/command_loop.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/search_driver.h"
#include "search/search_listener.h"
#include "search/search_run.h"
#include "search/threads.h"
#include "search_fixture.h"
#include "search_watchdog.h"

namespace {

using talvern_test::SearchWatchdog;

int64_t now_ms_steady() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Input that arrives at a set time and is read by whichever thread polls:
// the opponent's move that ends a ponder search.
class InputAt : public SearchListener {
 public:
  std::atomic<int64_t> at_ms{0};
  void on_thinking_line(const ThinkingLine&) override {}
  void on_statistics(const SearchStatistics&) override {}
  InputAction on_search_input(const std::string&, const SearchStatus&, SearchRun&) override {
    return InputAction::STOP;
  }
  PollAnswer poll_input(SearchRun&) override {
    return now_ms_steady() >= at_ms.load() ? PollAnswer::STOP : PollAnswer::NOTHING_WAITING;
  }
};

class ParallelStress : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log_on = false;
    init_engine();
  }
  void TearDown() override {
    set_idle_spin_limit(0);
    set_threads(1);
  }
};

#ifdef TALVERN_SANITIZED
// Several times slower, and CI has two cores: a taste of each case.
constexpr int STRESS_MS = 6000;
constexpr int SPLIT_BATCHES = 10, SPLITS_PER_BATCH = 100;
#else
constexpr int STRESS_MS = 20000;
constexpr int SPLIT_BATCHES = 20, SPLITS_PER_BATCH = 2000;
#endif

// The positions of searches that hung, and endings with few moves, where
// split points are small and end quickly. Searches end on the clock or on
// input read by any thread; helpers block after one idle pause (they then
// never look for split points under way) or after forty (one look).
TEST_F(ParallelStress, ShortSearchesAtManyThreadsEndOnTime) {
  const char* fens[] = {
      "4K3/p7/P3k1Pb/8/3pB3/8/8/8 w - - 70 160",
      "3r2k1/2pq1rpp/bp2p3/p1bPP3/P1P1p1B1/1P2P3/4Q1PP/R1B3K1 w - - 0 16",
      "8/8/4k2p/2p1p3/p3p1pP/P2bP1P1/1K6/7B b - - 7 55",
      "8/8/8/4k3/8/8/3K4/R7 w - -",
      "8/8/4k3/8/8/4K3/4P3/8 w - -",
      "7k/8/6KP/8/8/8/8/8 w - -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  SearchWatchdog watchdog;
  InputAt input;
  const int64_t end = now_ms_steady() + STRESS_MS;
  int searches = 0;
  for (int round = 0; now_ms_steady() < end && !watchdog.fired(); round++) {
    set_idle_spin_limit(round % 2 ? 40 : 1);
    for (int threads : {8, 12, 16}) {
      ASSERT_EQ(set_threads(threads), threads);
      for (const char* fen : fens)
        for (int ms : {15, 40}) {
          ASSERT_TRUE(set_game_position(fen)) << fen;
          copy_game_to_search();
          if (round % 4 == 0) tt_clear();
          SearchRequest request;
          const bool pondering = searches % 2;
          if (pondering) {
            request.limits.infinite = true;
            input.at_ms = now_ms_steady() + ms;
          } else {
            request.limits.move_time = ms;
            request.limits.move_overhead = 0;
          }
          TestRun run(*search_searcher, request, pondering ? static_cast<SearchListener&>(input) : *quiet_listener);
          watchdog.arm(ms, std::to_string(threads) + " threads, " + std::to_string(ms) + " ms" +
                               (pondering ? " ended by input: " : ": ") + fen, &run);
          const Move move = find_best_move(*search_searcher, run);
          watchdog.disarm();
          EXPECT_NE(move, 0u) << fen;
          searches++;
          // A gap as between two moves of a game: the helpers go to sleep.
          std::this_thread::sleep_for(std::chrono::milliseconds(1 + searches % 3));
        }
    }
  }
  EXPECT_EQ(watchdog.fired(), 0);
  RecordProperty("searches", searches);
}

// The slot protocol at full rate: this thread offers one tiny node as a
// split point again and again, so that helpers fall idle and block just as
// the next split point takes them. Every split must end with its workers.
TEST_F(ParallelStress, HelpersThatBlockAreWokenByTheSplitThatTakesThem) {
  ASSERT_EQ(set_threads(8), 8);
  set_idle_spin_limit(1);
  ASSERT_TRUE(set_game_position("4k3/8/8/8/8/8/3q4/3QK3 w - -"));
  copy_game_to_search();
  Searcher& m = *search_searcher;
  TestRun run(m);
  run.stats.poll_at = std::numeric_limits<uint64_t>::max();
  run.iteration_depth = 2;
  SearchWatchdog watchdog;
  wake_helpers();
  long joined = 0;
  for (int b = 0; b < SPLIT_BATCHES && !watchdog.fired(); b++) {
    watchdog.arm(1000, "split batch " + std::to_string(b), &run);
    for (int k = 0; k < SPLITS_PER_BATCH; k++) {
      m.ply = 0;
      m.pstack = m.stack;
      PlyRecord& n = m.stack[0];
      n.gen_stage = STAGE_START;
      n.count = n.current = 0;
      n.hash_move = 0;
      n.alpha = 2000;  // nothing reaches it: every move is searched
      n.beta = 2001;
      n.depth = DEPTH_UNIT;
      n.node_type = ALL_NODE;
      n.next_node_type = ALL_NODE;
      n.search_state = STATE_SCOUT;
      n.legal_moves = 1;
      n.best_score = -SCORE_INFINITY;
      n.best_move = 0;
      n.bound = BOUND_UPPER;
      n.mate_threat = n.extended = n.reduction = 0;
      if (m.split_node()) joined++;
    }
    watchdog.disarm();
  }
  park_helpers();
  m.run = nullptr;
  EXPECT_EQ(watchdog.fired(), 0);
  EXPECT_GT(joined, 0) << "no helper was ever idle to take the node";
}

}  // namespace
