// Personality files: pairs of a parameter name and its value, loaded into one
// of the three phase records.
#include "eval/personality.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tokenize.h"
#include "default_personality.h"
#include "eval/eval_cache.h"
#include "eval/eval_weights.h"

// Holds the three phase parameter records and fills them from text made of name and value words.
// Loading from disk gathers the file into one string and hands it to the in-memory parser, which
// looks up each name in the parameter table and writes the clamped value through the row's member
// pointer. Evaluation later picks one record by material and castling rights.
PersonalityParams personality_params[3] = {};
std::string personality_name;
std::string personality_folder = "personality/";

const PersonalityParams* phase_params(const Position& s) {
  // Tested before castling rights, so a position with 28 in total is an endgame even if a side may
  // still castle.
  if (s.piece_material[WHITE] + s.piece_material[BLACK] <= 28)
    return &personality_params[PHASE_ENDGAME];
  if (s.castle != 0) return &personality_params[PHASE_OPENING];
  return &personality_params[PHASE_MIDDLEGAME];
}

uint32_t search_rules(const PersonalityParams (&phases)[3]) {
  uint32_t rules = 0;
  for (const PersonalityParams& p : phases) {
    if (uses_static_eval(p)) rules |= RULE_STATIC_EVAL;
    if (p.lmr_table) rules |= RULE_LMR_TABLE;
    if (p.lmp_count) rules |= RULE_LMP;
    if (p.futl_plies > 1) rules |= RULE_FUTILITY_FAR;
    if (p.see_quiet | p.see_capture) rules |= RULE_EXCHANGE;
    if (p.null_base | p.null_verify) rules |= RULE_NULL;
    if (p.iid_cut_depth) rules |= RULE_IID_CUT;
    if (p.singular_depth) rules |= RULE_SINGULAR;
    if (p.history_max) rules |= RULE_HISTORY;
    if (p.counter_move) rules |= RULE_COUNTER_MOVE;
    if (p.cont_history) rules |= RULE_CONT_HISTORY;
  }
  return rules;
}

namespace {

// A name may only pick a file inside personality/: no folders, no way up.
bool safe_name(const char* name) {
  return *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

const PersonalityParam* find_personality_param(std::string_view name) {
  for (const PersonalityParam& p : PERSONALITY_PARAMS)
    if (name == p.name) return &p;
  return nullptr;
}

int32_t personality_value_in_range(const PersonalityParam& param, int64_t value, const std::string& who,
                                   std::string& messages) {
  // Clamping happens in 64 bits before narrowing, so a huge value lands on a limit instead of
  // wrapping: 5000 for futl_margin becomes 1000.
  const int32_t kept = int32_t(std::clamp<int64_t>(value, param.min, param.max));
  if (kept != value)
    messages += who + param.name + " " + std::to_string(value) + " is outside " + std::to_string(param.min) +
                " to " + std::to_string(param.max) + ": set to " + std::to_string(kept) + "\n";
  return kept;
}

void set_personality_param(const PersonalityParam& param, int32_t value) {
  bool changed = false;
  for (PersonalityParams& phase : personality_params) {
    // The flag accumulates over the phases, so one differing record is enough to empty the cache,
    // while setting an equal value keeps it.
    changed |= phase.*param.field != value;
    phase.*param.field = value;
  }
  if (changed) eval_cache_clear();
}

bool load_personality(const char* name, PersonalityParams& params, std::string& messages, WeightSet* weights) {
  std::FILE* file = nullptr;
  if (name && safe_name(name)) {
    std::string path = personality_folder + name + ".per";
    file = std::fopen(path.c_str(), "r");
  }
  if (!file) {
    messages += std::string("Personality ") + (name ? name : "") + " not found!\n";
    return false;
  }
  std::string text, line;
  while (read_file_line(file, line)) text += line;
  std::fclose(file);
  // A file that leaves out some of the fifteen parameters gets the built-in
  // values for them, never zeros (which lie outside most ranges) or what an
  // earlier file set: a personality file means the same engine after any
  // other.
  const PersonalityParams& defaults = built_in_personality();
  for (size_t k = 0; k < FIRST_RULE_PARAM; k++)
    params.*(PERSONALITY_PARAMS[k].field) = defaults.*(PERSONALITY_PARAMS[k].field);
  read_personality_text(name, text, params, messages, weights);
  return true;
}

void read_personality_text(const char* name, const std::string& file_text, PersonalityParams& params,
                           std::string& messages, WeightSet* weights) {
  // Comment lines start with '#' or '/'; everything else is joined, line ends kept.
  std::string text = " ";
  for (size_t at = 0; at < file_text.size();) {
    size_t end = file_text.find('\n', at);
    end = end == std::string::npos ? file_text.size() : end + 1;
    if (file_text[at] != '#' && file_text[at] != '/') text.append(file_text, at, end - at);
    at = end;
  }

  // The search rules a file does not name are off, whatever was loaded
  // before: a file means the same search after any other.
  for (size_t k = FIRST_RULE_PARAM; k < std::size(PERSONALITY_PARAMS); k++) params.*(PERSONALITY_PARAMS[k].field) = 0;

  std::vector<char*> words;
  tokenize(text.data(), words);
  WeightSet dropped;
  WeightSet& tables = weights ? *weights : dropped;
  for (std::size_t i = 0; words[i]; ++i) {
    const PersonalityParam* match = find_personality_param(words[i]);
    if (!match) {
      if (read_weight_table(name, words.data(), i, tables, messages)) continue;
      messages += std::string("unknown command: ") + words[i] + "\n";
      continue;
    }
    if (!words[i + 1]) {
      messages += std::string("Personality ") + name + ": no value for " + words[i] + "\n";
      break;
    }
    params.*(match->field) =
        personality_value_in_range(*match, read_int(words[++i]), std::string("Personality ") + name + ": ", messages);
  }
}

const PersonalityParams& built_in_personality() {
  static const PersonalityParams params = [] {
    PersonalityParams p{};
    std::string messages;
    read_personality_text("default", DEFAULT_PERSONALITY_TEXT, p, messages);
    return p;
  }();
  return params;
}
