#include "eval/bitbase.h"

#include <dlfcn.h>

#include "board/position.h"

namespace {

using LoadFunction = void (*)(char*, int, int);
using ProbeFunction = int (*)(int, int, int, int, int, int, int, int, int);

// Set once at start-up, before any search thread runs; read-only after.
ProbeFunction probe_egbb = nullptr;

// The men other than the kings, in the order the library's slots take them.
constexpr int SLOT_ORDER[10] = {WPAWN, WKNIGHT, WBISHOP, WROOK, WQUEEN,
                                BPAWN, BKNIGHT, BBISHOP, BROOK, BQUEEN};

}  // namespace

bool load_egbb(const std::string& path, int cache_size, int load_type) {
  // A name without a folder would send dlopen searching the system's paths.
  std::string file = (path.empty() ? std::string("./") : path) + EGBB_LIBRARY_FILE;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  LoadFunction load = nullptr;
  ProbeFunction probe = nullptr;
  if (library) {
    load = reinterpret_cast<LoadFunction>(dlsym(library, "load_egbb_5men"));
    probe = reinterpret_cast<ProbeFunction>(dlsym(library, "probe_egbb_5men"));
  }
  if (!load || !probe) {
    // A library without both entry points is no bitbase library: let it go.
    if (library) dlclose(library);
    return false;
  }
  probe_egbb = probe;
  std::string folder = path;
  load(folder.data(), cache_size, load_type);
  return true;
}

bool probe_bitbase(const Position& s, int& score) {
  int piece[3] = {0, 0, 0}, square[3] = {0, 0, 0};
  int filled = 0;
  for (int code : SLOT_ORDER)
    for (const PieceNode* n = s.plist[code]; n && filled < 3; n = n->next) {
      piece[filled] = code;
      square[filled] = sq64(n->square);
      filled++;
    }
  score = probe_egbb ? probe_egbb(s.player, sq64(s.king_square(WHITE)), sq64(s.king_square(BLACK)),
                                  piece[0], square[0], piece[1], square[1], piece[2], square[2])
                     : EGBB_NO_ANSWER;
  return score != EGBB_NO_ANSWER;
}
