// The engine's side of the endgame bitbase library: loading it once, and
// asking it about positions of at most five men.
//
// The library is the shared object `egbbso.so` in the bitbase folder
// (egbb_path); its two entry points keep their names and arguments whatever
// library stands behind them:
//   void load_egbb_5men(char* folder, int cache_size_bytes, int load_type);
//   int probe_egbb_5men(int side, int white_king, int black_king,
//                       int piece1, int square1, int piece2, int square2,
//                       int piece3, int square3);
// Squares there are 0..63 (a1 = 0), pieces the engine's codes, 0 for an
// empty slot; 99999 means no answer, anything else is the score for `side`.
#pragma once
#include <string>

class Position;

inline constexpr const char* EGBB_LIBRARY_FILE = "egbbso.so";
inline constexpr int EGBB_NO_ANSWER = 99999;
inline constexpr int EGBB_MAX_MEN = 5;           // the library knows no larger endings
inline constexpr size_t EGBB_PATH_MAX = 255;     // longest bitbase folder name

// Loads the library from `path` (a folder with its trailing separator) and
// hands it the folder, the cache size in bytes and the load type. False when
// the library cannot be loaded or lacks an entry point; it is then unloaded
// again, and the caller says so.
bool load_egbb(const std::string& path, int cache_size, int load_type);

// Probes the position: true and its score, or false with 99999 in `score`.
// Only for a loaded library and positions of at most five men.
bool probe_bitbase(const Position& s, int& score);
