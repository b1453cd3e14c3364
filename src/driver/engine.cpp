/*
 * Holds the one definition of each global declared in engine.h.
 */
#include "driver/engine.h"

Position game;
SearchMemory search_memory;
SearchSettings search_settings;
GameState game_state;
StartupOptions startup_options;
bool gui_features = false;
