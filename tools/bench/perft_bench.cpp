// Perft speed (leaf nodes per second) and the perft suite runner.
//   talvern_bench perft [fen depth]        start position 6 and the middlegame test
//                                          position 5, or the one position given
//   talvern_bench perft-suite file depth   every line of an EPD perft file whose
//                                          count at that depth (or its deepest
//                                          below) is given; exit code 1 on a mismatch
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "bench.h"
#include "search/searcher.h"

namespace {

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Without a progress callback perft prints nothing, so the bench output keeps
// to its own lines.
uint64_t quiet_perft(Searcher& s, int depth) { return s.perft(depth); }

void run_one(const char* fen, int depth) {
  auto s = std::make_unique<Searcher>();
  if (!s->set_fen(fen)) {
    std::printf("bad position: %s\n", fen);
    return;
  }
  auto t0 = std::chrono::steady_clock::now();
  uint64_t n = quiet_perft(*s, depth);
  double t = seconds_since(t0);
  std::printf("perft %d: %" PRIu64 " leaves in %.3f s, %.2f M leaves/s  [%s]\n", depth, n, t,
              n / t / 1e6, fen);
  std::fflush(stdout);
}

void perft_speed(const std::vector<std::string>& args) {
  if (args.size() >= 2) {
    run_one(args[0].c_str(), std::atoi(args[1].c_str()));
    return;
  }
  run_one(START_FEN, 6);
  run_one(KIWIPETE, 5);
}

void perft_suite(const std::vector<std::string>& args) {
  // Without a file this bench has nothing to count: the plain `make bench`
  // run passes no arguments, so skip quietly instead of failing it.
  if (args.empty()) {
    std::printf("perft-suite: skipped (usage: perft-suite file [depth])\n");
    return;
  }
  int max_depth = args.size() > 1 ? std::atoi(args[1].c_str()) : 6;
  std::ifstream in(args[0]);
  if (!in) {
    std::printf("cannot open %s\n", args[0].c_str());
    std::exit(2);
  }
  auto s = std::make_unique<Searcher>();
  std::string line;
  int positions = 0, failures = 0;
  uint64_t total = 0;
  auto t0 = std::chrono::steady_clock::now();
  while (std::getline(in, line)) {
    size_t cut = line.find(" perft");
    if (cut == std::string::npos) continue;
    std::string fen = line.substr(0, cut);
    // Fields "perftN count;": take the deepest one not beyond max_depth.
    int depth = 0;
    uint64_t expected = 0;
    std::istringstream fields(line.substr(cut));
    std::string name, count;
    while (fields >> name >> count) {
      int d = std::atoi(name.c_str() + 5);
      if (d <= max_depth && d > depth) {
        depth = d;
        expected = std::strtoull(count.c_str(), nullptr, 10);
      }
    }
    if (!depth || !s->set_fen(fen.c_str())) continue;
    positions++;
    uint64_t n = quiet_perft(*s, depth);
    total += n;
    if (n != expected) {
      failures++;
      std::printf("MISMATCH depth %d: %" PRIu64 " instead of %" PRIu64 "  [%s]\n", depth, n,
                  expected, fen.c_str());
    }
  }
  double t = seconds_since(t0);
  std::printf("perft suite: %d positions, %d mismatches, %" PRIu64
              " leaves in %.1f s (%.2f M leaves/s)\n",
              positions, failures, total, t, total / t / 1e6);
  if (failures) std::exit(1);
}

}  // namespace

TALVERN_BENCH("perft", perft_speed);
TALVERN_BENCH("perft-suite", perft_suite);
