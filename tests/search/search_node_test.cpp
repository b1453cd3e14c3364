// Draw rules inside the search tree, and the search Searcher after a search
// that was stopped in the middle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "driver/command_loop.h"
#include "driver/protocol.h"
#include "driver/xboard_protocol.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/output.h"
#include "driver/time_control.h"
#include "eval/eval_cache.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/search_stats.h"
#include "search_fixture.h"

namespace {

class SearchNode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log_on = false;
    init_engine();
    use_personality(built_in_personality());
  }
  void SetUp() override { tt_clear(); }

  // Sets up the game, plays the moves, copies it into the search Searcher.
  Searcher& position(const char* fen, const char* moves = "") {
    EXPECT_TRUE(set_game_position(fen)) << fen;
    game_state.game_result = 0;  // as setboard does: moves are played again
    std::string list = moves;
    for (char* word = std::strtok(list.data(), " "); word; word = std::strtok(nullptr, " "))
      EXPECT_TRUE(play_typed_move(word)) << word;
    copy_game_to_search();
    return *search_searcher;
  }
};

TEST_F(SearchNode, RepetitionAndFiftyMovesScoreZeroBelowTheRoot) {
  // Black to move, two queens down: hopeless unless a draw rule applies.
  const char* const plain = "6k1/8/8/8/8/8/8/QQ5K b - -";
  EXPECT_LT(node_score(position(plain), 3), -1000);

  // The same position, reached for the second time.
  Searcher& again = position("6k1/8/8/8/8/8/8/QQ4K1 w - -", "g1h1 g8f8 h1g1 f8g8 g1h1");
  EXPECT_EQ(node_score(again, 3), 0);

  // Black to move mates at once, unless the fifty-move count has run out.
  const char* const mate_in_one = "6k1/8/8/8/8/1r6/r7/7K b - -";
  EXPECT_EQ(node_score(position(mate_in_one), 3), 9700);
  Searcher& fifty = position(mate_in_one);
  fifty.fifty = 101;
  EXPECT_EQ(node_score(fifty, 3), 0);
}

TEST_F(SearchNode, MatedSideScoresByDistance) {
  // White to move is mated: -9900 + 100 * ply, here one ply below the root.
  // (The check status comes from the move that gave it, so the mate is played.)
  Searcher& mated = position("6rk/8/8/8/8/8/r5PP/7K b - -", "a2a1");
  EXPECT_EQ(node_score(mated, 2), -9800);
  // At the horizon the quiescence search knows the mate too.
  EXPECT_EQ(node_score(mated, 0), -9800);
  // Stalemate is a draw; the quiescence search, which does not look for
  // one, at least takes it for no mate.
  Searcher& stale = position("7k/4Q3/6K1/8/8/8/8/8 w - -", "e7f7");
  EXPECT_EQ(node_score(stale, 2), 0);
  EXPECT_GT(node_score(stale, 0), -9000);
}

TEST_F(SearchNode, StoppedSearchLeavesTheSearcherAtTheRoot) {
  Searcher& s = position("r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -");
  const uint64_t key = s.hash_key;
  const int hply = s.hply;
  // An analysis-like search that only input ends: standard input becomes a
  // pipe, and a line arrives while the search is deep in its tree.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved_stdin = dup(0);
  dup2(fds[0], 0);
  reset_input_buffer();
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(write(fds[1], "?\n", 2), 2);
  });
  SearchRequest analysis;
  analysis.limits.infinite = true;
  TestRun run(s, analysis, *search_listener);
  Move m = find_best_move(s, run);
  typist.join();
  dup2(saved_stdin, 0);
  close(saved_stdin);
  close(fds[0]);
  close(fds[1]);
  reset_input_buffer();
  EXPECT_TRUE(held_input.pending_input);
  held_input.pending_input = false;
  held_input.pending_text.clear();

  EXPECT_NE(m, 0u);
  EXPECT_EQ(run.abort_search.load(), 1);
  EXPECT_EQ(s.hash_key, key);
  EXPECT_EQ(s.hply, hply);
  EXPECT_EQ(s.ply, 0);
  EXPECT_EQ(s.pstack, s.stack);
  EXPECT_TRUE(s.validate());
}

// The search reads no input of its own: an infinite search ends only when
// the listener's poll, called at every poll point, answers that input stops
// it. Until then (or with stop_at 0, never) nothing waits.
class PollingListener : public SearchListener {
 public:
  int polls = 0, stop_at = 0;
  void on_thinking_line(const ThinkingLine&) override {}
  void on_statistics(const SearchStatistics&) override {}
  InputAction on_search_input(const std::string&, const SearchStatus&, SearchRun&) override {
    return InputAction::KEEP;
  }
  PollAnswer poll_input(SearchRun& run) override {
    EXPECT_EQ(run.root, search_searcher);
    return ++polls == stop_at ? PollAnswer::STOP : PollAnswer::NOTHING_WAITING;
  }
};

TEST_F(SearchNode, InputIsPolledThroughTheListener) {
  Searcher& s = position("r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -");
  PollingListener listener;
  listener.stop_at = 3;
  SearchRequest analysis;
  analysis.limits.infinite = true;
  TestRun run(s, analysis, listener);
  Move m = find_best_move(s, run);
  EXPECT_NE(m, 0u);
  EXPECT_EQ(run.abort_search.load(), 1);
  EXPECT_EQ(listener.polls, 3);  // none after the one that stopped it
  EXPECT_EQ(s.ply, 0);
}

// The node budget is the search's own rule: it ends a search whose listener
// never has input, as a tool's has not.
TEST_F(SearchNode, NodeBudgetEndsASearchWithoutInput) {
  Searcher& s = position("r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -");
  PollingListener listener;
  for (uint64_t budget : {1000ull, 60000ull}) {
    SearchRequest request;
    request.limits.max_nodes = budget;
    request.limits.move_time = TIME_NONE - 1;  // in effect no clock, as a UCI go nodes has
    TestRun run(s, request, listener);
    EXPECT_NE(find_best_move(s, run), 0u);
    EXPECT_EQ(run.abort_search.load(), 1) << budget;
    // The poll that ends it comes right after the budget is spent.
    EXPECT_GE(run.stats.nodes.load(), budget);
    EXPECT_LT(run.stats.nodes.load(), budget + 1000) << budget;
  }
}

TEST_F(SearchNode, StatisticsCountPastFourBillionNodes) {
  // A long analysis: 32-bit counts would wrap both the node figure and the
  // quiescence percentage (qnodes * 100 passes 2^32 long before nodes do).
  Searcher& s = position("8/8/4k3/8/8/3K4/8/8 w - -");
  TestRun run(s, SearchRequest(), xboard_protocol());
  run.stats.nodes = 5000000000ull;
  run.stats.qnodes = 4000000000ull;
  eval_stats.lazy_evals = 3000000000ull;
  eval_stats.full_evals = 1000000000ull;
  testing::internal::CaptureStdout();
  report_statistics(run, 2000);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "nodes = 5000000000 <80 qnodes> time = 2.00 nps = 2500000000");
  EXPECT_NE(out.find("lazy_eval = 75 "), std::string::npos) << out;
  eval_stats.lazy_evals = eval_stats.full_evals = 0;
}

}  // namespace
