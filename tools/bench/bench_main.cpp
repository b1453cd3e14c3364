// talvern_bench [name [args...]]: without arguments runs every registered
// benchmark in registration order; with a name runs that one with the args.
#include <cstdio>

#include "bench.h"
#include "board/position.h"

std::vector<BenchEntry>& bench_registry() {
  static std::vector<BenchEntry> entries;
  return entries;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    for (auto& e : bench_registry()) e.run({});
    return 0;
  }
  for (auto& e : bench_registry())
    if (e.name == args[0]) {
      e.run(std::vector<std::string>(args.begin() + 1, args.end()));
      return 0;
    }
  std::fprintf(stderr, "unknown benchmark %s; known:", args[0].c_str());
  for (auto& e : bench_registry()) std::fprintf(stderr, " %s", e.name.c_str());
  std::fprintf(stderr, "\n");
  return 1;
}
