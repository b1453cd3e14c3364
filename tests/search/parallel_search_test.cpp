// The parallel search's parts on their own: thread slots and their threads,
// a split point's shared picker and its cutoff, and stopping nested workers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "driver/command_loop.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/search_driver.h"
#include "search/search_listener.h"
#include "search/search_params.h"
#include "search/search_stats.h"
#include "search/threads.h"
#include "search_fixture.h"

namespace {

int task_count() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    n++;
  }
  return n;
}

// Threads end on their own after being told to: give them a moment.
bool task_count_becomes(int wanted) {
  for (int i = 0; i < 300; i++) {
    if (task_count() == wanted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Threads of the process with one thread searching. A first helper started
// and ended beforehand: a sanitizer's runtime may add a thread of its own
// when the process first creates one.
int base_task_count() {
  set_threads(2);
  const int with_helper = task_count();
  set_threads(1);
  EXPECT_TRUE(task_count_becomes(with_helper - 1));
  return task_count();
}

bool refuse_third_slot(int slot) { return slot < 2 && start_helper_thread(slot); }

// A slot that never had a thread has no record at all: it reads as EXIT.
int state_of(int slot) { return thread_slots[slot] ? thread_slots[slot]->state.load() : int(SLOT_EXIT); }

class ParallelSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log_on = false;
    init_engine();
    use_personality(built_in_personality());
  }
  void TearDown() override { set_threads(1); }
};

TEST_F(ParallelSearch, ThreadCountFollowsTheSetUp) {
  const int base = base_task_count();
  struct Step {
    int asked, in_use;
  } steps[] = {{2, 2}, {4, 4}, {1, 1}, {9, 9}, {3, 3}, {MAX_THREADS + 6, MAX_THREADS}, {0, 1}, {1, 1}};
  for (const Step& s : steps) {
    EXPECT_EQ(set_threads(s.asked), s.in_use) << "mt " << s.asked;
    EXPECT_EQ(thread_count.load(), s.in_use);
    EXPECT_TRUE(task_count_becomes(base + s.in_use - 1)) << "mt " << s.asked << ": " << task_count();
    for (int j = 1; j < MAX_THREADS; j++) {
      EXPECT_EQ(state_of(j), j < s.in_use ? SLOT_SLEEPING : SLOT_EXIT) << j;
      // Records belong to the slots in use only.
      if (thread_slots[j]) {
        EXPECT_EQ(thread_slots[j]->records != nullptr, j < s.in_use) << j;
      }
    }
  }
  EXPECT_EQ(thread_slots[0]->state.load(), SLOT_WORKING);
  EXPECT_EQ(thread_slots[0]->searcher.load(), search_searcher);
  EXPECT_EQ(search_searcher, &thread_slots[0]->records[0]);
}

TEST_F(ParallelSearch, RefusedThreadLeavesTheOnesStarted) {
  const int base = base_task_count();
  EXPECT_EQ(set_threads(4, refuse_third_slot), 2);
  EXPECT_EQ(thread_count.load(), 2);
  EXPECT_EQ(state_of(1), SLOT_SLEEPING);
  EXPECT_EQ(state_of(2), SLOT_EXIT);
  EXPECT_EQ(state_of(3), SLOT_EXIT);
  EXPECT_TRUE(task_count_becomes(base + 1));
}

// One worker runs the split point's share on this thread; a second record
// stands attached beside it, as a thread would be that has not started yet.
// The helpers of four slots sleep meanwhile: their records are used here.
class ParallelSplitPoint : public ParallelSearch {
 protected:
  void SetUp() override {
    ASSERT_EQ(set_threads(4), 4);
    tt_clear();
  }
  // The master's node at ply 0: its first move searched, the rest to share.
  Searcher& split_at(const char* fen, int alpha, int beta) {
    EXPECT_TRUE(set_game_position(fen)) << fen;
    copy_game_to_search();
    Searcher& m = *search_searcher;
    run_ = std::make_unique<TestRun>(m);
    run_->stats.poll_at = std::numeric_limits<uint64_t>::max();
    run_->iteration_depth = 4;
    m.ply = 0;
    m.pstack = m.stack;
    PlyRecord& n = m.stack[0];
    n.gen_stage = STAGE_START;
    n.count = n.current = 0;
    n.hash_move = 0;
    n.killer[0] = n.killer[1] = 0;
    n.alpha = alpha;
    n.beta = beta;
    n.depth = 4 * DEPTH_UNIT;
    n.node_type = CUT_NODE;
    n.next_node_type = ALL_NODE;
    n.search_state = STATE_SCOUT;
    n.legal_moves = 1;
    n.best_score = -SCORE_INFINITY;
    n.best_move = 0;
    n.bound = BOUND_UPPER;
    n.mate_threat = n.extended = n.reduction = 0;
    return m;
  }
  std::unique_ptr<TestRun> run_;  // the search the master's node belongs to
  static void detach_all(Searcher& m) {
    for (auto& w : m.workers)
      if (Searcher* r = w.load()) r->in_use = 0;
    for (auto& w : m.workers) w = nullptr;
    m.n_workers = 0;
  }
};

TEST_F(ParallelSplitPoint, WorkersShareOneMoveListAndACutoffStopsTheOthers) {
  struct Case {
    const char* fen;
    int alpha, beta;
    int bound;
  } cases[] = {
      // Either capture of the queen passes beta at once.
      {"4k3/8/8/8/8/8/3q4/3QK3 w - -", -50, 50, BOUND_LOWER},
      // Nothing reaches alpha: every move is taken, once, from the shared list.
      {"4k3/8/8/8/8/8/3q4/3QK3 w - -", 2000, 2001, BOUND_UPPER},
  };
  for (const Case& c : cases) {
    Searcher& m = split_at(c.fen, c.alpha, c.beta);
    MoveList list;
    const int legal = m.gen_legal_moves(list);
    Searcher& worker = thread_slots[1]->records[0];
    Searcher& waiting = thread_slots[2]->records[0];
    m.attach(1, worker);
    m.attach(2, waiting);
    ASSERT_EQ(m.n_workers.load(), 2);
    worker.work_at_split();

    const PlyRecord& n = m.stack[0];
    EXPECT_EQ(n.bound, c.bound) << c.fen;
    EXPECT_EQ(worker.in_use.load(), 0);  // the worker has given its record back
    EXPECT_EQ(m.workers[1].load(), nullptr);
    EXPECT_EQ(m.n_workers.load(), 1);
    if (c.bound == BOUND_LOWER) {
      EXPECT_GE(n.best_score, c.beta);
      EXPECT_EQ(move_to(n.best_move), D2);
      EXPECT_EQ(waiting.stop.load(), 1) << "the cutoff stops the other workers";
    } else {
      EXPECT_LT(n.best_score, c.alpha);
      EXPECT_EQ(n.legal_moves, 1 + legal);
      EXPECT_EQ(waiting.stop.load(), 0);
    }
    detach_all(m);
  }
}

// A thread falling idle joins a split point already under way, unless its
// moves are all given out, it is stopped, or the thread is a master waiting
// at a node the split point does not work for. The joining slot has records
// but no thread, so that nothing else runs on it.
TEST_F(ParallelSplitPoint, IdleThreadJoinsASplitPointUnderWay) {
  ASSERT_EQ(set_threads(5, [](int slot) {
              thread_slots[slot]->state = SLOT_SLEEPING;
              return true;
            }),
            5);
  ThreadSlot& idle = *thread_slots[4];
  Searcher& elsewhere = thread_slots[3]->records[1];  // a node the split point is not below
  struct Case {
    const char* what;
    bool open, stopped, waits_elsewhere, joins;
  } cases[] = {
      {"moves left", true, false, false, true},
      {"picker ran dry", false, false, false, false},
      {"stopped", true, true, false, false},
      {"master of another node", true, false, true, false},
  };
  for (const Case& c : cases) {
    Searcher& m = split_at("4k3/8/8/8/8/8/3q4/3QK3 w - -", -50, 50);
    m.attach(2, thread_slots[2]->records[0]);
    m.joinable = c.open;
    joinable_splits = 1;
    m.stop = c.stopped;
    thread_slots[0]->waiting_at = &m;
    idle.waiting_at = c.waits_elsewhere ? &elsewhere : nullptr;
    idle.state = SLOT_IDLE;

    EXPECT_EQ(join_split_under_way(4), c.joins) << c.what;
    Searcher* record = m.workers[4].load();
    if (c.joins) {
      EXPECT_EQ(idle.state.load(), SLOT_WORKING);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->split_parent, &m);
      EXPECT_EQ(record->hash_key, m.hash_key);
      EXPECT_EQ(record->ply, m.ply);
      EXPECT_EQ(m.n_workers.load(), 2);
    } else {
      EXPECT_EQ(idle.state.load(), SLOT_IDLE) << c.what;
      EXPECT_EQ(record, nullptr) << c.what;
    }
    detach_all(m);
    m.stop = 0;
    m.joinable = false;
    joinable_splits = 0;
    thread_slots[0]->waiting_at = nullptr;
    idle.waiting_at = nullptr;
    idle.state = SLOT_SLEEPING;
  }
}

// Hears a search: which threads report, and the lines the main thread gets.
class RecordingListener : public SearchListener {
 public:
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> off_main{0};
  int score = 0;
  Move first = 0;  // of the last line
  void on_thinking_line(const ThinkingLine& line) override {
    if (!on_main()) return;
    score = line.score;
    first = line.pv_length > 0 ? line.pv[0] : 0;
  }
  void on_root_move(int, Move, int, int) override { on_main(); }
  void on_statistics(const SearchStatistics&) override {}
  InputAction on_search_input(const std::string&, const SearchStatus&, SearchRun&) override {
    return InputAction::KEEP;
  }
  PollAnswer poll_input(SearchRun&) override { return PollAnswer::NOTHING_WAITING; }

 private:
  bool on_main() {
    if (std::this_thread::get_id() == main) return true;
    off_main++;
    return false;
  }
};

// Helpers take root moves too. A mating move that a helper finds above the
// root's alpha still becomes the best through the main thread: the lines and
// root moves are reported there alone, and the last line leads with the move
// played, with the mate one thread finds. In these mates the first move of
// the first ordering is not the best one.
TEST_F(ParallelSearch, SharedRootMovesReportThroughTheMainThread) {
  const char* fens[] = {
      "r1bq1r1k/1pp1Np1p/p2p2pQ/4R3/n7/8/PPPP1PPP/R1B3K1 w - -",
      "b4r1k/pq2rp2/1p1bpn1p/3PN2n/2P2P2/P2B3K/1B2Q2N/3R2R1 w - -",
      "4r1k1/5bpp/2p5/3pr3/8/1B3pPq/PPR2P2/2R2QK1 b - -",
      "6kr/1q2r1p1/1p2N1Q1/5p2/1P1p4/6R1/7P/2R3K1 w - -",
  };
  for (const char* fen : fens) {
    Move move[2];
    int score[2];
    for (int k = 0; k < 2; k++) {
      ASSERT_EQ(set_threads(k == 0 ? 1 : 8), k == 0 ? 1 : 8);
      ASSERT_TRUE(set_game_position(fen)) << fen;
      copy_game_to_search();
      tt_clear();
      RecordingListener listener;
      SearchRequest request;
      request.limits.infinite = true;
      request.limits.max_depth = 6;
      TestRun run(*search_searcher, request, listener);
      move[k] = find_best_move(*search_searcher, run);
      score[k] = listener.score;
      EXPECT_EQ(listener.off_main.load(), 0) << fen;
      EXPECT_EQ(listener.first, move[k]) << fen;
    }
    EXPECT_NE(move[1], 0u) << fen;
    EXPECT_EQ(score[1], score[0]) << fen;
    EXPECT_GT(score[0], MATE_BOUND) << fen;
  }
}

TEST_F(ParallelSplitPoint, StopReachesNestedSplitPoints) {
  Searcher& top = thread_slots[0]->records[1];
  Searcher& a = thread_slots[1]->records[1];
  Searcher& b = thread_slots[2]->records[1];
  Searcher& below_a = thread_slots[3]->records[1];
  for (Searcher* s : {&a, &b, &below_a}) s->stop = 0;
  top.workers[1] = &a;
  top.workers[2] = &b;
  a.workers[3] = &below_a;
  top.stop_workers();
  EXPECT_EQ(a.stop.load(), 1);
  EXPECT_EQ(b.stop.load(), 1);
  EXPECT_EQ(below_a.stop.load(), 1);
  EXPECT_EQ(top.stop.load(), 0) << "the owner goes on with the node's result";
  top.workers[1] = top.workers[2] = nullptr;
  a.workers[3] = nullptr;
}

}  // namespace
