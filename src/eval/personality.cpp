// Personality files: pairs of a parameter name and its value, loaded into one
// of the three phase records.
#include "eval/personality.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tokenize.h"

PersonalityParams personality_params[3] = {};
std::string personality_name;
std::string personality_folder = "personality/";

const PersonalityParams* phase_params(const Position& s) {
  if (s.piece_material[WHITE] + s.piece_material[BLACK] <= 28)
    return &personality_params[PHASE_ENDGAME];
  if (s.castle != 0) return &personality_params[PHASE_OPENING];
  return &personality_params[PHASE_MIDDLEGAME];
}

namespace {

// Each value is kept within a range far beyond any sensible setting, so that
// the sums and products the search and evaluation make of it cannot overflow:
// extensions in eighths of a ply, margins and the bonus in centipawns, scales
// in percent.
struct ParamName {
  const char* name;
  int32_t PersonalityParams::*field;
  int32_t lo, hi;
};

constexpr int32_t EXT_LIMIT = 64;       // eight plies either way
constexpr int32_t MARGIN_LIMIT = 20000; // the whole score range
constexpr int32_t BONUS_LIMIT = 1000;
constexpr int32_t SCALE_LIMIT = 1000;   // ten times the normal weight

constexpr ParamName PARAM_NAMES[] = {
    {"check_ext", &PersonalityParams::check_ext, -EXT_LIMIT, EXT_LIMIT},
    {"re_capture_ext", &PersonalityParams::re_capture_ext, -EXT_LIMIT, EXT_LIMIT},
    {"mate_threat_ext", &PersonalityParams::mate_threat_ext, -EXT_LIMIT, EXT_LIMIT},
    {"pawn_push7_ext", &PersonalityParams::pawn_push7_ext, -EXT_LIMIT, EXT_LIMIT},
    {"one_reply_ext", &PersonalityParams::one_reply_ext, -EXT_LIMIT, EXT_LIMIT},
    {"horizon_ext", &PersonalityParams::horizon_ext, -EXT_LIMIT, EXT_LIMIT},
    {"futl_margin", &PersonalityParams::futl_margin, -MARGIN_LIMIT, MARGIN_LIMIT},
    {"lazy_margin", &PersonalityParams::lazy_margin, -MARGIN_LIMIT, MARGIN_LIMIT},
    {"exchange_bonus", &PersonalityParams::exchange_bonus, -BONUS_LIMIT, BONUS_LIMIT},
    {"bishop_pair_scale", &PersonalityParams::bishop_pair_scale, -SCALE_LIMIT, SCALE_LIMIT},
    {"king_safety_scale", &PersonalityParams::king_safety_scale, -SCALE_LIMIT, SCALE_LIMIT},
    {"mobility_scale", &PersonalityParams::mobility_scale, -SCALE_LIMIT, SCALE_LIMIT},
    {"pawn_structure_scale", &PersonalityParams::pawn_structure_scale, -SCALE_LIMIT, SCALE_LIMIT},
    {"passed_pawn_scale", &PersonalityParams::passed_pawn_scale, -SCALE_LIMIT, SCALE_LIMIT},
    {"rook_on_7th_scale", &PersonalityParams::rook_on_7th_scale, -SCALE_LIMIT, SCALE_LIMIT},
};

// A name may only pick a file inside personality/: no folders, no way up.
bool safe_name(const char* name) {
  return *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

bool load_personality(const char* name, PersonalityParams& params, std::string& messages) {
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
  read_personality_text(name, text, params, messages);
  return true;
}

void read_personality_text(const char* name, const std::string& file_text, PersonalityParams& params,
                           std::string& messages) {
  // Comment lines start with '#' or '/'; everything else is joined, line ends kept.
  std::string text = " ";
  for (size_t at = 0; at < file_text.size();) {
    size_t end = file_text.find('\n', at);
    end = end == std::string::npos ? file_text.size() : end + 1;
    if (file_text[at] != '#' && file_text[at] != '/') text.append(file_text, at, end - at);
    at = end;
  }

  std::vector<char*> words;
  tokenize(text.data(), words);
  for (std::size_t i = 0; words[i]; ++i) {
    const ParamName* match = nullptr;
    for (const ParamName& p : PARAM_NAMES)
      if (std::strcmp(words[i], p.name) == 0) match = &p;
    if (!match) {
      messages += std::string("unknown command: ") + words[i] + "\n";
      continue;
    }
    if (!words[i + 1]) {
      messages += std::string("Personality ") + name + ": no value for " + words[i] + "\n";
      break;
    }
    params.*(match->field) = read_int_in(words[++i], match->lo, match->hi);
  }
}
