// Engine-wide state that lives from start-up to the end of the process,
// grouped by owner. The search threads are in search/threads.h; each search
// gets its own run record (search/search_run.h) from search_game, which
// hands it the two records below; the clock settings are in time_control.h,
// held input in input.h.
#pragma once
#include <string>

#include "board/position.h"
#include "search/search_run.h"
#include "search/threads.h"

inline constexpr const char* VERSION_TEXT = "1.9";

extern Position game;  // the board of the game in progress

// What one search of the game leaves to the next (the scores the next budget
// reads, the book window), reset by every set-up of the game board; and the
// engine's set-up every search is told of (book, bitbases).
extern SearchMemory search_memory;
extern SearchSettings search_settings;

// The game as the command table plays it.
struct GameState {
  int engine_side = 1;    // 0 White, 1 Black, 2 neither (force mode)
  int game_result = 0;    // 0 in progress, 1 White won, 2 Black won, 3 drawn
  bool ponder = false;    // think on the opponent's time (hard / easy)
  int resign_value = 600; // resign below minus this many centipawns
  std::string opponent_name;  // as the interface's name command gave it
  // The user chose the thread count (mt, or Threads in a GUI's dialog):
  // the GUI's cores no longer changes it.
  bool threads_chosen = false;
  // Chess960 (UCI_Chess960, xboard's variant fischerandom): castling is
  // written as the king taking its own rook (UCI) or as O-O (xboard).
  bool chess960 = false;
};
// Every score lies well inside this, so a threshold beyond it means the same
// as the limit, and negating it stays defined.
inline constexpr int RESIGN_VALUE_LIMIT = 100000;
extern GameState game_state;

// `gui_features on|off`: what modern GUIs expect beyond the engine's first
// protocol lines: the xboard features and commands (ping, memory, cores,
// egtpath, option, exclude, hint, bk, post, remove, analysis that follows the
// board), mate scores in the GUIs' conventions, the UCI options and go forms
// GUIs send. Off, every line the engine prints is as it was without them;
// the shipped talvern.ini switches them on.
extern bool gui_features;

// Settings from the start-up file and the command line. The bitbase ones
// count only once, when the library is loaded after the command line.
struct StartupOptions {
  std::string egbb_path = "./egbb/";   // bitbase folder, with its separator
  int egbb_cache_size = 4;             // megabytes
  int egbb_load_type = 1;              // handed to the bitbase library
};
extern StartupOptions startup_options;

// The bitbase library takes its cache size as an int of bytes.
inline constexpr int EGBB_CACHE_MAX_MB = 2047;
inline int egbb_cache_bytes(const StartupOptions& o) { return o.egbb_cache_size << 20; }
