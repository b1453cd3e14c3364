// Building a set of tables into a folder, in dependency order, several
// endings at once.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace egbb {

// Every ending that `id` needs, itself included, smallest first.
std::vector<int> with_dependencies(const std::vector<int>& ids);

struct BuildOptions {
  std::string folder;   // with its trailing separator
  int threads = 1;
  bool reuse = false;   // keep a valid file already in the folder
  FILE* log = nullptr;  // one line per table: name, seconds, longest mate
};

// Builds the endings `ids` (and what they need); false when one failed.
bool build_tables(const std::vector<int>& ids, const BuildOptions& options);

}  // namespace egbb
