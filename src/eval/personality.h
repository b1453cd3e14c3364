// The fifteen search and evaluation parameters of a personality, one record
// per game phase, loaded from personality/<name>.per.
#pragma once
#include <cstdint>
#include <string>

class Position;

struct PersonalityParams {
  int32_t check_ext;
  int32_t re_capture_ext;
  int32_t pawn_push7_ext;
  int32_t one_reply_ext;
  int32_t mate_threat_ext;
  int32_t horizon_ext;
  int32_t futl_margin;
  int32_t lazy_margin;
  int32_t exchange_bonus;
  int32_t bishop_pair_scale;
  int32_t king_safety_scale;
  int32_t mobility_scale;
  int32_t pawn_structure_scale;
  int32_t passed_pawn_scale;
  int32_t rook_on_7th_scale;
};

enum : int { PHASE_OPENING = 0, PHASE_MIDDLEGAME = 1, PHASE_ENDGAME = 2 };

extern PersonalityParams personality_params[3];

// The parameter record of the position's game phase: endgame once both
// sides' piece material is at most 28, else opening while any castling right
// remains, else middlegame.
const PersonalityParams* phase_params(const Position& s);

// The file the opening record was last loaded from (the `personality`
// command, or the first of `multi_personality`); empty before any.
extern std::string personality_name;

// The folder of the personality files, with its trailing separator.
extern std::string personality_folder;

// Loads <personality_folder><name>.per into params; false, params untouched, when the
// file cannot be opened. What the loader has to say (a missing file, unknown
// words, a name without a value) is appended to messages, whole lines, for
// the caller to show.
bool load_personality(const char* name, PersonalityParams& params, std::string& messages);

// The same for the text of a personality file already in memory; name is
// only for the messages.
void read_personality_text(const char* name, const std::string& text, PersonalityParams& params,
                           std::string& messages);
