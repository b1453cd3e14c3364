// The search and evaluation parameters of a personality, one record per
// game phase, loaded from personality/<name>.per. The fifteen first ones are
// the engine's own; the search rules after them are off at 0, so a file
// that does not name them searches as before.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class Position;
struct WeightSet;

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
  // Search rules, each off at 0.
  int32_t lmr_table;      // late-move reductions by ln(depth) x ln(move number), percent of a ply
  int32_t lmp_count;      // quiet moves searched at shallow depth before the rest are pruned
  int32_t rfp_margin;     // static score this far above beta per ply of depth returns at once
  int32_t futl_plies;     // futility pruning reaches this many plies from the horizon (0 or 1: one)
  int32_t futl_growth;    // futility margin added per ply beyond the first
  int32_t see_quiet;      // quiet moves losing more than this x depth^2 are pruned
  int32_t see_capture;    // captures losing more than this x depth are pruned
  int32_t null_base;      // null move at non-PV nodes above beta, reduced this many plies plus more
  int32_t null_verify;    // from this depth (plies) a null-move cutoff is verified
  int32_t iid_cut_depth;  // internal deepening only at PV nodes and at cut nodes this deep
  int32_t history_max;    // history bonus and malus by depth, each counter bounded by this
  int32_t counter_move;   // the reply that last refuted the opponent's move is tried after the killers
  int32_t cont_history;   // quiet moves ordered also by their record after the last two moves
  int32_t singular_depth; // from this depth (plies) a hash move that alone holds the score is extended
};

// Whether any search rule that needs the node's own static score is on.
inline bool uses_static_eval(const PersonalityParams& p) {
  return p.lmr_table | p.lmp_count | p.rfp_margin | p.null_base | (p.futl_plies > 1);
}

// The search rules of a set of records, one bit per group: the search
// takes them once per search and skips a group's tests at every node while
// no phase switches it on (the default engine pays next to nothing for
// them). A set bit only sends the search on to the phase's own value.
enum SearchRule : uint32_t {
  RULE_STATIC_EVAL = 1u << 0,     // some rule needs the node's own static score
  RULE_LMR_TABLE = 1u << 1,       // lmr_table
  RULE_LMP = 1u << 2,             // lmp_count
  RULE_FUTILITY_FAR = 1u << 3,    // futl_plies above 1
  RULE_EXCHANGE = 1u << 4,        // see_quiet or see_capture
  RULE_NULL = 1u << 5,            // null_base or null_verify
  RULE_IID_CUT = 1u << 6,         // iid_cut_depth
  RULE_SINGULAR = 1u << 7,        // singular_depth
  RULE_HISTORY = 1u << 8,         // history_max
  RULE_COUNTER_MOVE = 1u << 9,    // counter_move
  RULE_CONT_HISTORY = 1u << 10,   // cont_history
};
// The rules that work in the move loop, on each move: a move left out by
// the singular test, exchange and late-move pruning, the quiet moves kept
// for the history malus.
inline constexpr uint32_t MOVE_LOOP_RULES = RULE_SINGULAR | RULE_EXCHANGE | RULE_LMP | RULE_HISTORY;
uint32_t search_rules(const PersonalityParams (&phases)[3]);

// One parameter: its name (in personality files and as a UCI option), its
// field, and the range the engine keeps it in. Extensions beyond a ply let a
// checking line grow without end; margins and scales far outside these no
// longer mean what their terms were made for. Tuners search within them.
struct PersonalityParam {
  const char* name;
  int32_t PersonalityParams::*field;
  int32_t min, max;
};

inline constexpr PersonalityParam PERSONALITY_PARAMS[] = {
    {"check_ext", &PersonalityParams::check_ext, 0, 8},
    {"re_capture_ext", &PersonalityParams::re_capture_ext, 0, 8},
    {"pawn_push7_ext", &PersonalityParams::pawn_push7_ext, 0, 8},
    {"one_reply_ext", &PersonalityParams::one_reply_ext, 0, 8},
    {"mate_threat_ext", &PersonalityParams::mate_threat_ext, 0, 8},
    {"horizon_ext", &PersonalityParams::horizon_ext, 0, 8},
    {"futl_margin", &PersonalityParams::futl_margin, 50, 1000},
    {"lazy_margin", &PersonalityParams::lazy_margin, 50, 1000},
    {"exchange_bonus", &PersonalityParams::exchange_bonus, 0, 200},
    {"bishop_pair_scale", &PersonalityParams::bishop_pair_scale, 0, 300},
    {"king_safety_scale", &PersonalityParams::king_safety_scale, 0, 300},
    {"mobility_scale", &PersonalityParams::mobility_scale, 0, 300},
    {"pawn_structure_scale", &PersonalityParams::pawn_structure_scale, 0, 300},
    {"passed_pawn_scale", &PersonalityParams::passed_pawn_scale, 0, 300},
    {"rook_on_7th_scale", &PersonalityParams::rook_on_7th_scale, 0, 300},
    {"lmr_table", &PersonalityParams::lmr_table, 0, 200},
    {"lmp_count", &PersonalityParams::lmp_count, 0, 30},
    {"rfp_margin", &PersonalityParams::rfp_margin, 0, 400},
    {"futl_plies", &PersonalityParams::futl_plies, 0, 8},
    {"futl_growth", &PersonalityParams::futl_growth, 0, 400},
    {"see_quiet", &PersonalityParams::see_quiet, 0, 200},
    {"see_capture", &PersonalityParams::see_capture, 0, 400},
    {"null_base", &PersonalityParams::null_base, 0, 6},
    {"null_verify", &PersonalityParams::null_verify, 0, 40},
    {"iid_cut_depth", &PersonalityParams::iid_cut_depth, 0, 40},
    {"history_max", &PersonalityParams::history_max, 0, 30000},
    {"counter_move", &PersonalityParams::counter_move, 0, 1},
    {"cont_history", &PersonalityParams::cont_history, 0, 1},
    {"singular_depth", &PersonalityParams::singular_depth, 0, 40},
};
static_assert(sizeof PERSONALITY_PARAMS / sizeof PERSONALITY_PARAMS[0] == sizeof(PersonalityParams) / sizeof(int32_t),
              "every field of the record has its row");
// The first search rule's row: the rows from it on are the rules that a
// personality file loads as off unless it names them.
inline constexpr int FIRST_RULE_PARAM = 15;

// The row of a parameter name, exact and case-sensitive as in files; null
// for any other word.
const PersonalityParam* find_personality_param(std::string_view name);

// A value kept within the parameter's range; what was changed is appended to
// messages (one line, "who" leading it), nothing when the value was in range.
int32_t personality_value_in_range(const PersonalityParam& param, int64_t value, const std::string& who,
                                   std::string& messages);

// Sets one parameter in all three phase records. The evaluation cache holds
// scores made with the old value, so a change empties it.
void set_personality_param(const PersonalityParam& param, int32_t value);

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

// Loads <personality_folder><name>.per into params, and the evaluation
// weight tables it gives into *weights (without weights they are read and
// dropped); false, both untouched, when the file cannot be opened. What the
// loader has to say (a missing file, unknown words, a name without a value, a
// table short of values or out of range) is appended to messages, whole
// lines, for the caller to show.
bool load_personality(const char* name, PersonalityParams& params, std::string& messages,
                      WeightSet* weights = nullptr);

// The same for the text of a personality file already in memory; name is
// only for the messages.
void read_personality_text(const char* name, const std::string& text, PersonalityParams& params,
                           std::string& messages, WeightSet* weights = nullptr);

// The shipped personality/default.per, built into the binary: what `talvern
// bench` searches with from any folder, and the one parameter set that tests
// and benches start from.
const PersonalityParams& built_in_personality();
