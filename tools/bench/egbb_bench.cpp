// Probes per second of the bitbase library, from one thread and from four at
// once, on random 3- and 4-man positions that it answers.
//   talvern_bench egbb [folder]   (default egbb/, as `make bitbases` fills it)
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "eval/bitbase.h"

namespace {

using LoadFunction = void (*)(char*, int, int);
using ProbeFunction = int (*)(int, int, int, int, int, int, int, int, int);

struct Probe {
  int a[9];
};

uint64_t next_random(uint64_t& s) {  // xorshift64*
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  return s * 2685821657736338717ull;
}

double rate(ProbeFunction probe, const std::vector<Probe>& list, int threads) {
  constexpr int ROUNDS = 4;
  std::atomic<long long> sink{0};
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; t++)
    pool.emplace_back([&, t] {
      long long sum = 0;
      size_t n = list.size();
      for (int r = 0; r < ROUNDS; r++)
        for (size_t i = 0; i < n; i++) {
          const Probe& p = list[(i + size_t(t) * n / 4) % n];  // threads apart in the list
          sum += probe(p.a[0], p.a[1], p.a[2], p.a[3], p.a[4], p.a[5], p.a[6], p.a[7], p.a[8]);
        }
      sink += sum;
    });
  for (std::thread& th : pool) th.join();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return double(list.size()) * ROUNDS * threads / s;
}

void bench_egbb(const std::vector<std::string>& args) {
  std::string folder = args.empty() ? "egbb/" : args[0];
  if (folder.back() != '/') folder += '/';
  std::string file = folder + EGBB_LIBRARY_FILE;
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto load = lib ? reinterpret_cast<LoadFunction>(dlsym(lib, "load_egbb_5men")) : nullptr;
  auto probe = lib ? reinterpret_cast<ProbeFunction>(dlsym(lib, "probe_egbb_5men")) : nullptr;
  if (!load || !probe) {
    std::printf("bench egbb: no bitbase library in %s (make bitbases)\n", folder.c_str());
    return;
  }
  load(folder.data(), 1 << 30, 1);  // everything read in, as a long game would have it
  // Random men of every kind, kept when the library answers.
  static const int PIECES[10] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
  std::vector<Probe> list;
  uint64_t s = 0x9E3779B97F4A7C15ull;
  for (int tries = 0; tries < 20'000'000 && list.size() < 1'000'000; tries++) {
    uint64_t r = next_random(s);
    Probe p{};
    p.a[0] = int(r & 1);
    p.a[1] = int(r >> 1 & 63);
    p.a[2] = int(r >> 7 & 63);
    p.a[3] = PIECES[(r >> 13) % 10];
    p.a[4] = int(r >> 20 & 63);
    if (r >> 26 & 1) {
      p.a[5] = PIECES[(r >> 27) % 10];
      p.a[6] = int(r >> 34 & 63);
    }
    if (probe(p.a[0], p.a[1], p.a[2], p.a[3], p.a[4], p.a[5], p.a[6], p.a[7], p.a[8]) !=
        EGBB_NO_ANSWER)
      list.push_back(p);
  }
  if (list.empty()) {
    std::printf("bench egbb: no tables answer in %s\n", folder.c_str());
    return;
  }
  double one = rate(probe, list, 1);
  double four = rate(probe, list, 4);
  std::printf("bench egbb: %zu positions, 1 thread %.2f M probes/s, 4 threads %.2f M probes/s "
              "(%u cores)\n",
              list.size(), one / 1e6, four / 1e6, std::thread::hardware_concurrency());
}

}  // namespace

TALVERN_BENCH("egbb", bench_egbb);
