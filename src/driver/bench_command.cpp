/*
 * Searches a fixed list of positions and prints the total nodes and speed. The command checks its
 * depth argument first, then sets up the engine's global state, then runs the searches one by one
 * on the shared game board. The set-up has to precede the searches, since they run on whatever
 * settings, weights and table sizes are in force.
 */
#include "driver/bench_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/opening_book.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "driver/protocol.h"
#include "driver/time_control.h"
#include "eval/eval_cache.h"
#include "eval/eval_weights.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/threads.h"

// Each FEN stops after the en-passant field, with no move counters. Changing, adding or removing
// one changes the node total, so totals from before and after cannot be compared.
const char* const BENCH_POSITIONS[] = {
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
const size_t BENCH_POSITION_COUNT = sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0];

int search_bench_positions(int depth, uint64_t& total_nodes) {
  total_nodes = 0;
  int total_ms = 0;
  for (const char* fen : BENCH_POSITIONS) {
    tt_clear();
    // Setting the board also resets search_memory, so scores left by one position do not steer the
    // next search.
    set_game_position(fen);
    SearchRequest request = clock_request();
    request.level = {};  // the bench measures the full engine
    tc_sd(request.limits, depth);
    // The clock covers search_game alone; clearing the table and setting the board are not timed.
    const int start = now_ms();
    SearchRun run = game_run(request);
    search_game(run);
    total_ms += now_ms() - start;
    total_nodes += run.stats.nodes.load();
  }
  return total_ms;
}

void prepare_bench(const PersonalityParams& params) {
  // The engine's start-up without its files: nothing is logged and no
  // protocol listens, so the searches print nothing and read no input.
  log_on = false;
  search_listener = quiet_listener;
  set_threads(1);
  search_settings.egbb_loaded = false;
  search_settings.book_on = false;
  tt_size_command(16);
  eval_hash_size_command(4);
  pawn_hash_size_command(2);
  eval_cache_clear();  // what an earlier search in this process left must not count
  for (PersonalityParams& phase : personality_params) phase = params;
  install_weights(WeightSet());  // the default personality's: the engine's own
  personality_name = "default";
}

int run_bench_command(int argc, char** argv) {
  int depth = BENCH_DEPTH;
  if (argc > 2) {
    depth = std::atoi(argv[2]);
    // atoi turns a word without leading digits into 0, so "abc" is refused here too, while "12x"
    // runs as depth 12.
    if (depth < 1 || depth >= NO_DEPTH_LIMIT) {
      std::printf("bench: the depth must be from 1 to %d, not %s\n", NO_DEPTH_LIMIT - 1, argv[2]);
      return 1;
    }
  }
  prepare_bench(built_in_personality());
  uint64_t nodes = 0;
  const int ms = search_bench_positions(depth, nodes);
  // A total of 0 ms counts as 1 to avoid dividing by zero; 500000 nodes in 250 ms give 2000000
  // nps.
  const unsigned long long nps = nodes * 1000 / uint64_t(ms > 0 ? ms : 1);
  std::printf("bench: depth %d, %zu positions, time %d ms\n", depth, BENCH_POSITION_COUNT, ms);
  std::printf("%llu nodes %llu nps\n", (unsigned long long)nodes, nps);
  std::fflush(stdout);
  return 0;
}
