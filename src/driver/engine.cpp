/*
 * Defines the game position and settings that the engine's files share.
 */
#include "driver/engine.h"

Position game;
GameState game_state;
StartupOptions startup_options;
bool gui_features = false;
