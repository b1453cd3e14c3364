// How much of its time the engine takes, seen from the interface: a fixed
// move time is used whole less the move overhead, and after ponderhit the
// time already pondered counts. The bounds follow from the clock rules with
// room for a slow machine; none of them measures speed.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "driver/engine_process.h"

namespace {

using talvern_test::EngineProcess;
using talvern_test::SLOWDOWN;
using talvern_test::TempFolder;

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class ClockUse : public ::testing::Test {
 protected:
  void SetUp() override {
    talvern_test::write_test_setup(folder_, "ht 2\n");
    ASSERT_TRUE(engine_.start(TALVERN_BINARY, folder_.path()));
  }
  // Milliseconds from sending line until the output holds answer.
  long long time_to(const std::string& line, const std::string& answer) {
    const long long start = now_ms();
    EXPECT_TRUE(engine_.send(line));
    EXPECT_TRUE(engine_.wait_for(answer)) << engine_.output();
    return now_ms() - start;
  }
  TempFolder folder_;
  EngineProcess engine_;
};

TEST_F(ClockUse, UciMoveTimeIsUsedWholeAndPonderTimeCounts) {
  ASSERT_TRUE(engine_.send("uci"));
  ASSERT_TRUE(engine_.wait_for("uciok\n"));
  ASSERT_TRUE(engine_.send("setoption name Move Overhead value 50\nposition startpos moves e2e4\nisready"));
  ASSERT_TRUE(engine_.wait_for("readyok\n"));
  // 95 % to 100 % of the time, never more than the overhead beyond (a
  // sanitizer build takes longer to answer the stop).
  const long long used = time_to("go movetime 1000", "bestmove ");
  EXPECT_GE(used, 950);
  EXPECT_LE(used, 1000 + 50 * SLOWDOWN);

  // A budget of 95 % of (60000 - 35 * 2 * 50) / 35 = 1533 ms (no increment:
  // each move loses the overhead twice), and 3.5 s pondered first: without
  // the credit the search would go on for at least three quarters of the
  // budget (1150 ms) after ponderhit, with it the search ends at its next
  // poll. A sanitizer build searches SLOWDOWN times slower, so its polls and
  // iterations take that much longer: there the clock, the time pondered and
  // the bound grow by the same factor (budget 8048 ms, at least 6036 ms
  // without the credit, 17.5 s pondered, bound 5 s).
  ASSERT_TRUE(engine_.wait_for("\n"));
  const std::string clock = std::to_string(60000 * SLOWDOWN);
  ASSERT_TRUE(engine_.send("go ponder wtime " + clock + " btime " + clock));
  std::this_thread::sleep_for(std::chrono::milliseconds(3500 * SLOWDOWN));
  EXPECT_EQ(engine_.unread().find("bestmove"), std::string::npos);
  EXPECT_LT(time_to("ponderhit", "bestmove "), 1000 * SLOWDOWN);
}

TEST_F(ClockUse, XboardMoveOverheadComesOutOfAFixedTime) {
  ASSERT_TRUE(engine_.send("xboard\nnew\nmove_overhead 2000\nst 2\ngo"));
  const long long start = now_ms();
  ASSERT_TRUE(engine_.wait_for("move "));
  EXPECT_LT(now_ms() - start, 1000);  // 1 ms of the two seconds are left
}

// With 50 ms on the clock and no increment the budget is next to nothing,
// and an easy move (the queen left hanging) quarters it: the move is still
// searched, one thinking line at least, and played at once.
TEST_F(ClockUse, AMoveWithLittleTimeLeftIsSearched) {
  ASSERT_TRUE(engine_.send("xboard\nnew\nforce\nsetboard 4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1\n"
                           "level 0 5 0\ntime 5\notim 5\ngo"));
  ASSERT_TRUE(engine_.wait_for("move e4xd5\n")) << engine_.output();
  EXPECT_TRUE(std::regex_search(engine_.output(), std::regex("\\n\\d+ \\d+ \\d+ \\d+  e4xd5")))
      << engine_.output();
}

}  // namespace
