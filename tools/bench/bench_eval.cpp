// talvern_bench eval [rounds]: full evaluations per second over a fixed set
// of positions. Both cache entries of a position are invalidated before each
// call, so every call runs the whole evaluation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench.h"
#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "search/hash_table.h"

namespace {

const char* const BENCH_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - 0 1",
    "3qrbk1/ppp1r2n/3pP2p/3P4/2P4P/1P3Q2/PB6/R4R1K w - - 0 1",
    "2qr2k1/4b1p1/2p2p1p/1pP1p3/p2nP3/PbQNB1PP/1P3PK1/4RB2 b - - 0 1",
    "4r1k1/p1qr1p2/2pb1Bp1/1p5p/3P1n1R/1B3P2/PP3PK1/2Q4R w - - 0 1",
    "2rq4/1b2b1kp/p3p1p1/1p1nNp2/7P/1B2B1Q1/PP3PP1/3R2K1 w - - 0 1",
    "8/3b2kp/4p1p1/pr1n4/N1N4P/1P4P1/1K3P2/3R4 w - - 0 1",
    "5rk1/p5pp/8/8/2Pbp3/1P4P1/7P/4RN1K b - - 0 1",
    "8/5k2/1p4p1/p1pP3p/P1P4P/1P4P1/5K2/8 w - - 0 1",
};

// The argument is a target number of evaluations, not of passes over the set; without one it is
// 200000.
void bench_eval(const std::vector<std::string>& args) {
  const int rounds = args.empty() ? 200000 : std::atoi(args[0].c_str());
  // Every record gets the built-in personality, so the scores don't hang on a personality loaded
  // from a file.
  for (auto& record : personality_params) record = built_in_personality();
  eval_hash_resize(DEFAULT_EVAL_HASH_ENTRIES);
  pawn_hash_resize(DEFAULT_PAWN_HASH_ENTRIES);
  tt_clear();

  std::vector<std::unique_ptr<Position>> positions;
  for (const char* fen : BENCH_FENS) {
    positions.push_back(std::make_unique<Position>());
    positions.back()->set_fen(fen);
  }
  EvalResult result;
  long long checksum = 0, evals = 0;
  // The clock starts after the tables and positions are set up, so only the loop is timed, cache
  // invalidation included.
  const auto start = std::chrono::steady_clock::now();
  // Whole passes only: 200000 / 12 + 1 = 16667 passes, or 200004 evaluations. The + 1 leaves one
  // pass even when the argument is 0 or not a number.
  for (int r = 0; r < rounds / int(positions.size()) + 1; r++) {
    for (auto& s : positions) {
      // A complement differs from the key's upper half in every bit, so it can't match; a plain
      // zero would match a key whose upper half is zero.
      eval_hash_slot(s->hash_key).key_high.store(~uint32_t(s->hash_key >> 32));
      pawn_hash_slot(s->pawn_hash_key).key_high.store(~uint32_t(s->pawn_hash_key >> 32));
      // Summing and printing the scores keeps the calls' results in use; for equal rounds, a
      // different checksum means that scores changed.
      checksum += evaluate(*s, result, EVAL_FULL);
      evals++;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("eval: %lld full evaluations in %.3f s: %.0f per second (checksum %lld)\n", evals,
              seconds, evals / seconds, checksum);
}

}  // namespace

TALVERN_BENCH("eval", bench_eval);
