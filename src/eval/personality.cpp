// Personality files: pairs of a parameter name and its value, loaded into one
// of the three phase records.
#include "eval/personality.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/searcher.h"
#include "board/tokenize.h"

PersonalityParams personality_params[3] = {};
std::string personality_name;

const PersonalityParams* phase_params(const Searcher& s) {
  if (s.piece_material[WHITE] + s.piece_material[BLACK] <= 28)
    return &personality_params[PHASE_ENDGAME];
  if (s.castle != 0) return &personality_params[PHASE_OPENING];
  return &personality_params[PHASE_MIDDLEGAME];
}

namespace {

struct ParamName {
  const char* name;
  int32_t PersonalityParams::*field;
};

constexpr ParamName PARAM_NAMES[] = {
    {"check_ext", &PersonalityParams::check_ext},
    {"re_capture_ext", &PersonalityParams::re_capture_ext},
    {"mate_threat_ext", &PersonalityParams::mate_threat_ext},
    {"pawn_push7_ext", &PersonalityParams::pawn_push7_ext},
    {"one_reply_ext", &PersonalityParams::one_reply_ext},
    {"horizon_ext", &PersonalityParams::horizon_ext},
    {"futl_margin", &PersonalityParams::futl_margin},
    {"lazy_margin", &PersonalityParams::lazy_margin},
    {"exchange_bonus", &PersonalityParams::exchange_bonus},
    {"bishop_pair_scale", &PersonalityParams::bishop_pair_scale},
    {"king_safety_scale", &PersonalityParams::king_safety_scale},
    {"mobility_scale", &PersonalityParams::mobility_scale},
    {"pawn_structure_scale", &PersonalityParams::pawn_structure_scale},
    {"passed_pawn_scale", &PersonalityParams::passed_pawn_scale},
    {"rook_on_7th_scale", &PersonalityParams::rook_on_7th_scale},
};

// A name may only pick a file inside personality/: no folders, no way up.
bool safe_name(const char* name) {
  return *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

bool load_personality(const char* name, PersonalityParams& params, std::string& messages) {
  std::FILE* file = nullptr;
  if (name && safe_name(name)) {
    std::string path = std::string("personality/") + name + ".per";
    file = std::fopen(path.c_str(), "r");
  }
  if (!file) {
    messages += std::string("Personality ") + (name ? name : "") + " not found!\n";
    return false;
  }
  // Comment lines start with '#' or '/'; everything else is joined, line ends kept.
  std::string text = " ", line;
  while (read_file_line(file, line))
    if (line[0] != '#' && line[0] != '/') text += line;
  std::fclose(file);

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
    params.*(match->field) = read_int(words[++i]);
  }
  return true;
}
