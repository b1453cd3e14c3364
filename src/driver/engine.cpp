#include "driver/engine.h"

Searcher game;
GameState game_state;
StartupOptions startup_options;
