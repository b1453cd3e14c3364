#include "driver/personality_choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "driver/engine.h"
#include "driver/output.h"
#include "eval/eval_cache.h"
#include "eval/eval_weights.h"
#include "eval/personality.h"

namespace {

constexpr const char* EXTENSION = ".per";

// Compares without regard to case, so "Default" counts as a keyword too.
bool is_option_keyword(const std::string& name) {
  std::string low = name;
  for (char& c : low) c = char(std::tolower((unsigned char)c));
  for (const char* word : {"name", "type", "default", "min", "max", "var", "value"})
    if (low == word) return true;
  return false;
}

}  // namespace

bool choose_personality(const char* const names[], int count) {
  // Cached evaluations are scored with the parameters about to be replaced.
  eval_cache_clear();
  // Weights start from today's for each choice, so a file without them
  // evaluates as the engine always has; the tables of several files add up,
  // a later one's over an earlier one's.
  WeightSet weights;
  for (int k = 0; k < count; ++k) {
    std::string messages;
    const bool loaded = load_personality(names[k], personality_params[k], messages, &weights);
    print("%s", messages.c_str());
    if (!loaded) return false;
  }
  install_weights(weights);
  game.recount_pcsq();  // its sums follow the piece values just installed
  if (count == 1)
    personality_params[PHASE_MIDDLEGAME] = personality_params[PHASE_ENDGAME] = personality_params[PHASE_OPENING];
  personality_name = names[0];
  return true;
}

std::vector<std::string> personality_names() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(personality_folder, error)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != EXTENSION) continue;
    std::string name = path.stem().string();
    if (name.empty() || name.find_first_of(" \t") != std::string::npos) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // Cutting after the sort keeps the choice independent of directory order.
  if (names.size() > MAX_PERSONALITY_CHOICES) names.resize(MAX_PERSONALITY_CHOICES);
  return names;
}

std::string personality_label(const std::string& name, bool plain_labels) {
  return !plain_labels && is_option_keyword(name) ? name + EXTENSION : name;
}

std::string personality_from_label(const std::string& label) {
  // A file beyond the cap of personality_names is not found here.
  for (const std::string& name : personality_names())
    if (label == name || label == name + EXTENSION) return name;
  return {};
}
