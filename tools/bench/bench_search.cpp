// Fixed-depth search over a fixed set of positions, one thread, fresh tables
// for every position. The total node count is a signature of the search: it
// changes only when the search (or the evaluation and move order it relies
// on) behaves differently. Run from the repository folder (make bench), which
// holds the personality file.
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

const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - -",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/8/4k3/8/2p5/8/B2P2K1/8 w - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "r4rk1/1b2qppp/p1n1p3/1p6/3P4/P1NB1N2/1P3PPP/R2Q1RK1 b - -",
    "3r2k1/p4ppp/1p6/2p5/2P5/1P3N2/P4PPP/6K1 b - -",
};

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

// Searches every position to depth with fresh tables; the total time in ms
// and the total node count.
int search_positions(int depth, uint64_t& total_nodes) {
  total_nodes = 0;
  int total_ms = 0;
  for (const char* fen : POSITIONS) {
    tt_clear();
    set_game_position(fen);
    SearchRequest request = clock_request();
    tc_sd(request.limits, depth);
    const int start = now_ms();
    search_game(request);
    total_ms += now_ms() - start;
    total_nodes += search_stats.nodes.load();
  }
  return total_ms;
}

void bench_search(const std::vector<std::string>& args) {
  const int depth = args.empty() ? 8 : std::atoi(args[0].c_str());
  const int saved = bench_setup("search");
  if (saved < 0) return;
  uint64_t total_nodes = 0;
  const int total_ms = search_positions(depth, total_nodes);
  restore_stdout(saved);
  const uint64_t nps = total_nodes * 1000 / uint64_t(total_ms > 0 ? total_ms : 1);
  std::printf("bench search: depth %d, %zu positions, nodes %llu, time %d ms, nps %llu\n", depth,
              sizeof POSITIONS / sizeof POSITIONS[0], (unsigned long long)total_nodes, total_ms,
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
    ms[k] = search_positions(depth, nodes[k]);
  }
  set_threads(1);
  restore_stdout(saved);
  std::printf("bench threads: time to depth %d, %zu positions, %u cores\n", depth,
              sizeof POSITIONS / sizeof POSITIONS[0], std::thread::hardware_concurrency());
  for (int k = 0; k < 3; k++)
    std::printf("  %d thread%s: %6d ms  speed-up %.2f  (nodes %llu)\n", in_use[k],
                in_use[k] == 1 ? " " : "s", ms[k], double(ms[0]) / double(ms[k] > 0 ? ms[k] : 1),
                (unsigned long long)nodes[k]);
}

}  // namespace

TALVERN_BENCH("search", bench_search);
TALVERN_BENCH("threads", bench_threads);
