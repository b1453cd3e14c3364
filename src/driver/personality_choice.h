// Choosing the engine's personality, for the commands of both protocols and
// the settings dialogs of GUIs; each protocol keeps its own rule for a file
// that fails.
#pragma once
#include <string>
#include <vector>

// Loads personality files into personality_params and prints what the loader
// had to say. One name fills all three game phases; three names fill the
// opening, middlegame and endgame records in that order. False at the first
// file that cannot be loaded: the records loaded before it keep their new
// values, that one and those after it their old ones. personality_name
// becomes the first name once every file has loaded.
bool choose_personality(const char* const names[], int count);

// The file names (without .per) in the personality folder, sorted, at most
// MAX_PERSONALITY_CHOICES of them; names with blanks are left out, since a
// choice is one word.
inline constexpr size_t MAX_PERSONALITY_CHOICES = 64;
std::vector<std::string> personality_names();

// The label a personality is offered under. A UCI option line is cut into
// fields at its keywords (name, type, default, min, max, var, value), so a
// personality called like one of them would end the list there: it is
// offered with its file extension instead ("default.per"). With plain
// labels (plain_labels) every name is offered as it is.
std::string personality_label(const std::string& name, bool plain_labels);

// The file name behind a label (either form), or empty when no personality
// of that name exists.
std::string personality_from_label(const std::string& label);
