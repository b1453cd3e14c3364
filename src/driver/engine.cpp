#include "driver/engine.h"

Searcher game;

int engine_side = 1;
int game_result = 0;
bool ponder = false;
bool xboard_mode = false;
int resign_value = 600;
bool book_on = false;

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
