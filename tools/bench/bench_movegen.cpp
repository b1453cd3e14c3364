// talvern_bench movegen [rounds]: generated, made and unmade moves per
// second over a fixed set of positions (gen_all, then do_move, the legality
// test and undo_move of every move).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench.h"
#include "board/position.h"

namespace {

const char* const MOVEGEN_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

// Moves of a two-ply tree below each position: enough work per round that
// the clock is read rarely.
uint64_t walk(Position& s, int depth) {
  MoveList list;
  list.count = s.gen_all(list.moves);
  uint64_t n = list.count;
  for (int i = 0; i < list.count; i++) {
    s.do_move(list.moves[i]);
    if (depth > 1 && !s.attacked(s.player, s.king_square(s.opponent))) n += walk(s, depth - 1);
    s.undo_move();
  }
  return n;
}

void bench_movegen(const std::vector<std::string>& args) {
  const int rounds = args.empty() ? 30 : std::atoi(args[0].c_str());
  static Position s;
  uint64_t moves = 0;
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; r++)
    for (const char* fen : MOVEGEN_FENS) {
      s.set_fen(fen);
      moves += walk(s, 3);
    }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("movegen: %llu moves generated, made and unmade in %.3f s: %.1f M moves/s\n",
              static_cast<unsigned long long>(moves), seconds, moves / seconds / 1e6);
}

}  // namespace

TALVERN_BENCH("movegen", bench_movegen);
