#include "driver/engine.h"

Searcher game;
GameState game_state;
StartupOptions startup_options;
bool gui_features = false;
