#include "driver/engine.h"

Searcher searcher_pool[64];
Searcher game;
Searcher* search_searcher = &searcher_pool[0];

int engine_side = 1;
int game_result = 0;
bool ponder = false;
bool xboard_mode = false;
int resign_value = 600;
bool book_on = false;
std::atomic<int> abort_search{0};

bool pending_input = false;
std::string pending_text;

bool new_position = false;
int root_score = 0;
int prev_score = 0;
int last_book_ply = 0;

std::string egbb_path = "./egbb/";
int egbb_cache_size = 4;
int egbb_load_type = 1;
bool egbb_loaded = false;

int thread_count = 1;
