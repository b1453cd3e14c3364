// The search's input poll, fed through a pipe that stands in for standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>

#include "driver/engine.h"
#include "driver/input.h"
#include "driver/protocol.h"
#include "driver/xboard_protocol.h"
#include "search/search_driver.h"
#include "search/search_run.h"

namespace {

class InputPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    saved_stdin_ = dup(0);
    ASSERT_EQ(dup2(fds_[0], 0), 0);
    reset_input_buffer();
    held_input.pending_input = false;
    held_input.pending_text.clear();
    held_input.offered = 0;
    SearchRequest request;
    request.limits.infinite = true;  // no clock rule unless a test asks for one
    start_run(request);
  }
  // The search being polled: the xboard stop rule and status line.
  void start_run(const SearchRequest& request) {
    run_ = std::make_unique<SearchRun>(request, search_settings, search_memory, xboard_protocol());
    run_->root = &searcher_;
  }
  void TearDown() override {
    dup2(saved_stdin_, 0);
    close(saved_stdin_);
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
    reset_input_buffer();
    held_input.pending_input = false;
    held_input.pending_text.clear();
    held_input.offered = 0;
  }
  void feed(const std::string& text) { ASSERT_EQ(write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }
  // One poll point of a search: the protocol reads the input, the search
  // applies its answer and, with nothing waiting, its own stop rules.
  std::string poll_once() {
    testing::internal::CaptureStdout();
    poll_search(*run_);
    return testing::internal::GetCapturedStdout();
  }

  static inline Searcher searcher_;
  std::unique_ptr<SearchRun> run_;
  int fds_[2] = {-1, -1};
  int saved_stdin_ = -1;
};

TEST_F(InputPoll, NothingWaitingLeavesTheSearchRunning) {
  EXPECT_EQ(poll_once(), "");
  EXPECT_EQ(run_->abort_search, 0);
  EXPECT_FALSE(held_input.pending_input);
}

TEST_F(InputPoll, AnIncompleteLineWaitsForItsNewline) {
  feed("time 10");
  EXPECT_EQ(poll_once(), "");
  EXPECT_FALSE(held_input.pending_input);
  EXPECT_EQ(run_->abort_search, 0);
  feed("0\notim 5");
  poll_once();
  EXPECT_TRUE(held_input.pending_input);
  EXPECT_EQ(run_->abort_search, 1);
  EXPECT_EQ(held_input.pending_text, "time 100\n");
  // The tail is the command loop's next line once it is complete.
  feed("0\n");
  std::string line;
  ASSERT_TRUE(read_input_line(line));
  EXPECT_EQ(line, "otim 50\n");
}

TEST_F(InputPoll, StatusRequestIsAnsweredAndOtherLinesOfTheSameReadAreKept) {
  PlyRecord& root = searcher_.stack[0];
  root.count = 20;
  root.current = 4;
  root.current_move = make_move(E2, E4, WPAWN);
  run_->iteration_depth = 3;
  run_->stats.nodes = 12345;

  feed(".\n");
  std::string printed = poll_once();
  EXPECT_TRUE(std::regex_match(printed, std::regex("stat01: [0-9]+ 12345 3 15 20 e2-e4\n"))) << printed;
  EXPECT_EQ(run_->abort_search, 0);
  EXPECT_FALSE(held_input.pending_input);

  feed(".\ntime 100\notim 90\n");
  printed = poll_once();
  EXPECT_EQ(printed.rfind("stat01: ", 0), 0u);
  EXPECT_TRUE(held_input.pending_input);
  EXPECT_EQ(run_->abort_search, 1);
  EXPECT_EQ(held_input.pending_text, "time 100\notim 90\n");

  // Within the search they are news once only.
  run_->abort_search = 0;
  EXPECT_EQ(poll_once(), "");
  EXPECT_EQ(run_->abort_search, 0);

  // A later search, started before those lines ran: they are waiting input
  // for it as well, and stay held in their order.
  begin_search_input();
  feed(".\n");
  EXPECT_EQ(poll_once().rfind("stat01: ", 0), 0u);
  EXPECT_EQ(run_->abort_search, 1);
  EXPECT_EQ(held_input.pending_text, "time 100\notim 90\n");
  std::string line;
  ASSERT_TRUE(take_held_line(line));
  EXPECT_EQ(line, "time 100\n");
  EXPECT_TRUE(held_input.pending_input);
  run_->abort_search = 0;
  begin_search_input();
  poll_once();
  EXPECT_EQ(run_->abort_search, 1);
  ASSERT_TRUE(take_held_line(line));
  EXPECT_EQ(line, "otim 90\n");
  EXPECT_FALSE(held_input.pending_input);
  EXPECT_FALSE(take_held_line(line));
}

TEST_F(InputPoll, LinesAlreadyInTheCommandLoopsBufferAreWaitingInput) {
  feed("time 100\notim 90\n.\n");
  std::string line;
  ASSERT_TRUE(read_input_line(line));  // one read took all three lines
  EXPECT_EQ(line, "time 100\n");
  EXPECT_TRUE(input_waiting());
  EXPECT_NE(input_available(), 0);
  EXPECT_EQ(poll_once().rfind("stat01: ", 0), 0u);
  EXPECT_EQ(run_->abort_search, 1);
  EXPECT_EQ(held_input.pending_text, "otim 90\n");
  EXPECT_EQ(input_available(), 0);
}

TEST_F(InputPoll, EndOfInputStopsTheSearch) {
  close(fds_[1]);
  fds_[1] = -1;
  poll_once();
  EXPECT_EQ(run_->abort_search, 1);
  EXPECT_FALSE(held_input.pending_input);
  std::string line;
  EXPECT_FALSE(read_input_line(line));
}

TEST_F(InputPoll, ClockRulesApplyOnlyWhenNothingWaits) {
  start_run(SearchRequest());
  run_->budget.max_time = 0;  // already over the hard limit
  feed("ti");
  poll_once();
  EXPECT_EQ(run_->abort_search, 0);  // something was waiting: no clock test this time
  poll_once();
  EXPECT_EQ(run_->abort_search, 1);
}

}  // namespace
