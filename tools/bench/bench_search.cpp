// The search bench of driver/bench_command.h (the positions and the count
// that `talvern bench` gives too), with the personality file of the working
// folder: run from the repository folder (make bench).
//
//   talvern_bench search [depth]
//   talvern_bench threads [depth]   time to depth with 1, 2 and 4 threads
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench.h"
#include "driver/bench_command.h"
#include "driver/command_loop.h"
#include "driver/xboard_protocol.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "driver/protocol.h"
#include "driver/time_control.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_stats.h"
#include "search/threads.h"

namespace {

// Quiets the engine (its chatter to /dev/null, a silent open pipe as input:
// the search stops on anything there, end of input included) and loads the
// bench set-up. Returns the descriptor of the real standard output, or -1
// when the personality is missing.
int bench_setup(const char* name) {
  std::fflush(stdout);
  const int saved = dup(1);
  const int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  close(null_fd);
  int quiet[2];
  if (pipe(quiet) == 0) dup2(quiet[0], 0);
  log_on = false;
  init_engine();
  // A book.dat in the folder (make book) must not answer the start position.
  std::string setup = "personality default ht 16 eht 4 pht 2 book off";
  if (!run_command_text(setup)) {
    dup2(saved, 1);
    close(saved);
    std::printf("bench %s: cannot load personality/default.per (run from the repository)\n", name);
    return -1;
  }
  return saved;
}

void restore_stdout(int saved) {
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
}

void bench_search(const std::vector<std::string>& args) {
  const int depth = args.empty() ? BENCH_DEPTH : std::atoi(args[0].c_str());
  const int saved = bench_setup("search");
  if (saved < 0) return;
  uint64_t total_nodes = 0;
  const int total_ms = search_bench_positions(depth, total_nodes);
  restore_stdout(saved);
  const uint64_t nps = total_nodes * 1000 / uint64_t(total_ms > 0 ? total_ms : 1);
  std::printf("bench search: depth %d, %zu positions, nodes %llu, time %d ms, nps %llu\n", depth,
              BENCH_POSITION_COUNT, (unsigned long long)total_nodes, total_ms,
              (unsigned long long)nps);
}

// Time to depth with 1, 2 and 4 threads: the same positions to the same
// depth, the total time of each and its speed-up over one thread. Node
// counts differ from run to run with more than one thread.
void bench_threads(const std::vector<std::string>& args) {
  // Deep enough that split points carry most of the tree.
  const int depth = args.empty() ? 11 : std::atoi(args[0].c_str());
  const int saved = bench_setup("threads");
  if (saved < 0) return;
  const int counts[] = {1, 2, 4};
  int ms[3];
  uint64_t nodes[3];
  int in_use[3];
  for (int k = 0; k < 3; k++) {
    in_use[k] = set_threads(counts[k]);
    ms[k] = search_bench_positions(depth, nodes[k]);
  }
  set_threads(1);
  restore_stdout(saved);
  std::printf("bench threads: time to depth %d, %zu positions, %u cores\n", depth,
              BENCH_POSITION_COUNT, std::thread::hardware_concurrency());
  for (int k = 0; k < 3; k++)
    std::printf("  %d thread%s: %6d ms  speed-up %.2f  (nodes %llu)\n", in_use[k],
                in_use[k] == 1 ? " " : "s", ms[k], double(ms[0]) / double(ms[k] > 0 ? ms[k] : 1),
                (unsigned long long)nodes[k]);
}

}  // namespace

TALVERN_BENCH("search", bench_search);
TALVERN_BENCH("threads", bench_threads);
