// The shared library's entry points over one table store.
#include "egbb/egbb.h"

#include "egbb/bitbase_probe.h"

namespace {
// One store serves the whole process, so a new load replaces the tables for every caller.
egbb::TableStore store;
}

EGBB_EXPORT void load_egbb_5men(char* path, int cache_size, int load_type) {
  // A null path becomes an empty folder name, which gets no separator, so files are sought in the
  // working directory.
  store.load(path ? path : "", cache_size, load_type);
}

EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1,
                                int square1, int piece2, int square2, int piece3,
                                int square3) {
  return store.probe(side, white_king, black_king, piece1, square1, piece2, square2, piece3,
                     square3);
}
