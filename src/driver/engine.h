// Engine-wide state that lives from start-up to the end of the process.
#pragma once
#include <atomic>
#include <string>

#include "board/searcher.h"
#include "search/threads.h"

inline constexpr const char* VERSION_TEXT = "1.9";

extern Searcher game;                // the board of the game in progress

extern int engine_side;   // 0 White, 1 Black, 2 neither (force mode)
extern int game_result;   // 0 in progress, 1 White won, 2 Black won, 3 drawn
extern bool ponder;
extern bool xboard_mode;
extern int resign_value;
extern bool book_on;

// Input that arrived during a search, run as the next command list.
extern bool pending_input;
extern std::string pending_text;

// Search-driver memory that a newly set position resets (see init_position).
extern bool new_position;
extern int root_score;     // White's view
extern int prev_score;
extern int last_book_ply;

// Endgame bitbase settings: read once, after the start-up commands.
extern std::string egbb_path;
extern int egbb_cache_size;  // megabytes until the load, then bytes
extern int egbb_load_type;
extern bool egbb_loaded;
