// The personalities a GUI may choose from in its settings dialog: the
// personality/*.per files, each under a label that every GUI can carry.
#pragma once
#include <string>
#include <vector>

// The file names (without .per) in personality/, sorted, at most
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

// Loads the personality into all three phase records. A file that fails to
// load leaves the parameters as they were; false then. The loader's
// messages are printed.
bool choose_personality(const std::string& name);
