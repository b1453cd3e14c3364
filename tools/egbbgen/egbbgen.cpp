// Generates the bitbase files.
//   talvern_egbbgen [-j threads] [--keep] [folder] [ending...]
// Without endings it builds all 3- and 4-man endings; with some, those and
// the endings they lead into.  The folder defaults to egbb/.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "egbb/bitbase_build.h"
#include "egbb/bitbase_index.h"

int main(int argc, char** argv) {
  egbb::BuildOptions options;
  options.folder = "egbb/";
  options.threads = int(std::thread::hardware_concurrency());
  options.log = stdout;
  std::vector<int> ids;
  bool folder_given = false;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (std::strcmp(a, "-j") == 0 && i + 1 < argc) {
      options.threads = std::atoi(argv[++i]);
    } else if (std::strcmp(a, "--keep") == 0) {
      options.reuse = true;
    } else if (egbb::ending_by_name(a) >= 0) {
      ids.push_back(egbb::ending_by_name(a));
    } else if (!folder_given) {
      options.folder = a;
      folder_given = true;
    } else {
      std::fprintf(stderr, "unknown ending: %s\n", a);
      return 2;
    }
  }
  if (options.folder.empty()) options.folder = "./";
  if (options.folder.back() != '/') options.folder += '/';
  mkdir(options.folder.c_str(), 0755);
  if (ids.empty())
    for (int id = 0; id < egbb::ENDING_COUNT; id++) ids.push_back(id);
  if (!egbb::build_tables(ids, options)) {
    std::fprintf(stderr, "bitbase generation failed\n");
    return 1;
  }
  return 0;
}
