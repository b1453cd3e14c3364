// The search bench of driver/bench_command.h (the positions and the count
// that `talvern bench` gives too), with the personality file of the working
// folder: run from the repository folder (make bench).
//
//   talvern_bench search [depth]
//   talvern_bench threads [depth [count ...]]   time to depth on middlegames
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
  // BENCH_PERSONALITY names another personality file to search with.
  const char* per = std::getenv("BENCH_PERSONALITY");
  const std::string personality = per && *per ? per : "default";
  std::string setup = "personality " + personality + " ht 16 eht 4 pht 2 book off";
  if (!run_command_text(setup)) {
    dup2(saved, 1);
    close(saved);
    std::printf("bench %s: cannot load personality/%s.per (run from the repository)\n", name, personality.c_str());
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

// Middlegames for the time-to-depth runs: several threads pay off where the
// tree is wide and long, not in the endings of the signature set.
const char* const MIDDLEGAMES[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - -",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - -",
    "r4rk1/1b2qppp/p1n1p3/1p6/3P4/P1NB1N2/1P3PPP/R2Q1RK1 b - -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pppnn1bp/3p4/3Pp1p1/2P1Pp2/2N2P2/PP2BBPP/R2QNRK1 w - -",
    "r2q1rk1/3nbppp/p2pbn2/1p2p3/4P1P1/1NN1BP2/PPPQ3P/2KR1B1R w - -",
    "rn1q1rk1/pbppbppp/1p2pn2/8/2PP4/2N2NP1/PP2PPBP/R1BQ1RK1 b - -",
    "r1bqr1k1/pp1nbppp/2p2n2/3p2B1/3P4/2NBP3/PPQ1NPPP/R3K2R w KQ -",
    "r2qr1k1/1b1nbppp/p2p1n2/1pp1p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1 w - -",
    "r1bq1rk1/ppp2ppp/2n1pn2/3p4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ -",
    "2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/P1NBPN2/1PQ2PPP/2R2RK1 w - -",
};
constexpr int MIDDLEGAME_COUNT = int(sizeof MIDDLEGAMES / sizeof MIDDLEGAMES[0]);

// Time to depth: every middlegame to the same depth with fresh tables, once
// for each thread count named (1, 2, 4, 8 and 12 unless told otherwise).
// Speed-up is one thread's total time over this count's; the geometric mean
// of the per-position ratios beside it keeps one long position from ruling
// the figure. Node counts and splits differ from run to run with several
// threads; splits, bad splits (cut off) and joins (idle threads that joined
// a split point under way) are per search, and idle is the share of the
// threads' time they spent without work.
//
//   talvern_bench threads [depth [count ...]]
void bench_threads(const std::vector<std::string>& args) {
  // Deep enough that split points carry most of the tree.
  const int depth = args.empty() ? 11 : std::atoi(args[0].c_str());
  std::vector<int> counts;
  for (size_t k = 1; k < args.size(); k++) counts.push_back(std::atoi(args[k].c_str()));
  if (counts.empty()) counts = {1, 2, 4, 8, 12};
  const int saved = bench_setup("threads");
  if (saved < 0) return;
  // Deeper searches on more threads: room enough that the table does not
  // decide the curve.
  std::string hash = "ht 64";
  run_command_text(hash);
  // TALVERN_IDLE_SPINS: the pauses an idle helper spins through before it
  // blocks, to compare settings on one build.
  if (const char* spins = std::getenv("TALVERN_IDLE_SPINS")) set_idle_spin_limit(std::atoi(spins));
  struct Row {
    int threads, ms;
    uint64_t nodes, splits, bad_splits, joins, idle_ns;
    int position_ms[MIDDLEGAME_COUNT];
    uint64_t thread_nodes[MAX_THREADS], thread_idle_ns[MAX_THREADS];
  };
  std::vector<Row> rows;
  for (int count : counts) {
    Row r{};
    r.threads = set_threads(count);
    for (int i = 0; i < MIDDLEGAME_COUNT; i++) {
      tt_clear();
      set_game_position(MIDDLEGAMES[i]);
      SearchRequest request = clock_request();
      tc_sd(request.limits, depth);
      const int start = now_ms();
      SearchRun run = game_run(request);
      search_game(run);
      r.position_ms[i] = now_ms() - start;
      r.ms += r.position_ms[i];
      r.nodes += run.stats.nodes.load();
      r.splits += run.stats.splits.load();
      r.bad_splits += run.stats.bad_splits.load();
      r.joins += run.stats.joins.load();
      r.idle_ns += helpers_idle_ns();
      for (int j = 0; j < r.threads; j++) {
        r.thread_nodes[j] += counter_shards[j].load()->cell[run.stats.nodes.index()].load();
        r.thread_idle_ns[j] += thread_slots[j]->idle_ns.load();
      }
    }
    rows.push_back(r);
  }
  set_threads(1);
  restore_stdout(saved);
  std::printf("bench threads: time to depth %d, %d middlegames, %u cores\n", depth, MIDDLEGAME_COUNT,
              std::thread::hardware_concurrency());
  std::printf("  threads       ms  speed-up  geo-mean        nodes      nps  splits/search  bad splits/search  joins/search  idle\n");
  const Row& one = rows[0];
  for (const Row& r : rows) {
    double log_sum = 0;
    for (int i = 0; i < MIDDLEGAME_COUNT; i++)
      log_sum += std::log(double(one.position_ms[i] > 0 ? one.position_ms[i] : 1) /
                          double(r.position_ms[i] > 0 ? r.position_ms[i] : 1));
    const uint64_t nps = r.nodes * 1000 / uint64_t(r.ms > 0 ? r.ms : 1);
    // Idle: the share of the threads' search time spent without work.
    const double idle = 100.0 * double(r.idle_ns) / 1e6 / double(r.ms > 0 ? r.ms : 1) / r.threads;
    std::printf("  %7d %8d  %8.2f  %8.2f %12llu %8llu  %13.0f  %10.0f (%.0f%%)  %12.0f  %3.0f%%\n", r.threads,
                r.ms, double(one.ms) / double(r.ms > 0 ? r.ms : 1), std::exp(log_sum / MIDDLEGAME_COUNT),
                (unsigned long long)r.nodes, (unsigned long long)nps, double(r.splits) / MIDDLEGAME_COUNT,
                double(r.bad_splits) / MIDDLEGAME_COUNT,
                r.splits ? 100.0 * double(r.bad_splits) / double(r.splits) : 0.0,
                double(r.joins) / MIDDLEGAME_COUNT, idle);
  }
  // Where the time went: each thread's nodes per second of its busy time
  // (thousands) and its idle share.
  for (const Row& r : rows) {
    if (r.threads < 2) continue;
    std::printf("  %d threads, per thread k nodes/s busy (idle %%):", r.threads);
    for (int j = 0; j < r.threads; j++) {
      const double busy_ms = double(r.ms) - double(r.thread_idle_ns[j]) / 1e6;
      std::printf(" %.0f (%.0f)", busy_ms > 0 ? double(r.thread_nodes[j]) / busy_ms : 0.0,
                  100.0 * double(r.thread_idle_ns[j]) / 1e6 / double(r.ms > 0 ? r.ms : 1));
    }
    std::printf("\n");
  }
}

}  // namespace

TALVERN_BENCH("search", bench_search);
TALVERN_BENCH("threads", bench_threads);
