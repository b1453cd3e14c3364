// A tiny registry of benchmarks: each bench file registers named runs, and
// talvern_bench runs them all (or those named on its command line).
#pragma once
#include <functional>
#include <string>
#include <vector>

struct BenchEntry {
  std::string name;
  std::function<void(const std::vector<std::string>& args)> run;
};

std::vector<BenchEntry>& bench_registry();

struct BenchRegistrar {
  BenchRegistrar(const char* name, std::function<void(const std::vector<std::string>&)> run) {
    bench_registry().push_back({name, std::move(run)});
  }
};

#define TALVERN_BENCH(name, fn) static BenchRegistrar bench_registrar_##fn(name, fn)
