// Choosing the engine's personality, for the commands of both protocols;
// each protocol keeps its own rule for a file that fails.
#pragma once

// Loads personality files into personality_params and prints what the loader
// had to say. One name fills all three game phases; three names fill the
// opening, middlegame and endgame records in that order. False at the first
// file that cannot be loaded: the records loaded before it keep their new
// values, that one and those after it their old ones. personality_name
// becomes the first name once every file has loaded.
bool choose_personality(const char* const names[], int count);
