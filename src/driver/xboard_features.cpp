/*
 * Prints the engine's current settings as the feature and option lines a GUI reads, and applies
 * the GUI's answers to those same settings, so a repeated handshake shows the values then in
 * force. Most settings live in engine globals; the line count and the excluded root moves are kept
 * here. Exclusion has two stages: moves collect in a set tied to one game position, and just
 * before an analysis that set is turned into the request's root filter. Each of these steps first
 * checks that the game still stands where the set was made, so stale moves are dropped before use.
 */
#include "driver/xboard_features.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "board/hash_slots.h"
#include "board/tokenize.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/output.h"
#include "driver/personality_choice.h"
#include "driver/protocol.h"
#include "driver/strength_option.h"
#include "eval/bitbase.h"
#include "eval/eval_cache.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/threads.h"

namespace {

constexpr int XBOARD_MATE = 100000;
constexpr const char* OPTION_PERSONALITY = "Personality";
constexpr const char* OPTION_HASH = "Hash";
constexpr const char* OPTION_THREADS = "Threads";
constexpr const char* OPTION_BOOK = "Book";
constexpr const char* OPTION_BITBASES = "Bitbase path";
constexpr const char* OPTION_LINES = "MultiPV";
constexpr const char* OPTION_LIMIT_STRENGTH = "UCI_LimitStrength";
constexpr const char* OPTION_ELO = "UCI_Elo";
int lines_setting = 1;

// The shift drops any part of a megabyte, so a table below 1 MB would give 0; the floor keeps the
// printed value inside the spin range, which starts at 1.
int table_megabytes() { return int(std::max<uint64_t>(1, tt_bytes() >> 20)); }

// A mask is one less than its entry count. Widening to 64 bits before adding 1 keeps a full 32-bit
// mask from wrapping to zero entries.
uint64_t cache_bytes() {
  return (uint64_t(eval_caches.eval_hash_mask) + 1) * sizeof(EvalHashEntry) +
         (uint64_t(eval_caches.pawn_hash_mask) + 1) * sizeof(PawnHashEntry);
}

// The excluded moves and the position they belong to.
struct RootExclusions {
  std::vector<Move> moves;
  uint64_t key = 0;
  int hply = -1;
};
RootExclusions exclusions;

// Another position than the one the set was made for starts a fresh set.
void follow_game_position() {
  // The key alone is not enough: a repeated position has the same key at a later ply, and it must
  // start with an empty set too.
  if (exclusions.key == game.hash_key && exclusions.hply == game.hply) return;
  exclusions.moves.clear();
  exclusions.key = game.hash_key;
  exclusions.hply = game.hply;
}

// A word as a legal move of the game position, 0 when it is none.
Move legal_move(const char* word) {
  return typed_game_move(word);
}

}  // namespace

void print_feature_lines() {
  // done=0 on a line of its own: some GUIs read no further on its line.
  print("feature done=0\n");
  print("feature ping=1 setboard=1 playother=0 san=0 usermove=0 time=1 draw=0 sigint=0 sigterm=0 "
        "reuse=1 analyze=1 colors=0 name=1 memory=1 smp=1 exclude=1 egt=\"%s\" variants=\"normal,fischerandom\" "
        "myname=\"Talvern %s\"\n",
        EGT_FORMAT, VERSION_TEXT);
  std::string combo;
  for (const std::string& name : personality_names()) {
    if (!combo.empty()) combo += " /// ";
    // The star marks the choice in use: with A and B known and B active, the text becomes "A ///
    // *B".
    combo += (name == personality_name ? "*" : "") + name;
  }
  if (!combo.empty()) print("feature option=\"%s -combo %s\"\n", OPTION_PERSONALITY, combo.c_str());
  print("feature option=\"%s -spin %d 1 %d\"\n", OPTION_HASH, table_megabytes(), MAX_TT_MEGABYTES);
  print("feature option=\"%s -spin %d 1 %d\"\n", OPTION_THREADS, thread_count.load(), MAX_THREADS);
  print("feature option=\"%s -check %d\"\n", OPTION_BOOK, search_settings.book_on ? 1 : 0);
  print("feature option=\"%s -path %s\"\n", OPTION_BITBASES, startup_options.egbb_path.c_str());
  print("feature option=\"%s -spin %d 1 %d\"\n", OPTION_LINES, lines_setting, MAX_LINES);
  print("feature option=\"%s -check %d\"\n", OPTION_LIMIT_STRENGTH, strength_level.on ? 1 : 0);
  print("feature option=\"%s -spin %d %d %d\"\n", OPTION_ELO, strength_level.elo, LEVEL_ELO_MIN, LEVEL_ELO_MAX);
  print("feature done=1\n");
}

void set_xboard_option(const std::string& text) {
  const size_t eq = text.find('=');
  // The split is at the first '=', so a value may hold more of them. Without one, the whole text
  // is the name and the value is empty, which ends in an error line.
  const std::string name = text.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
  // A numeric option with any other character in its value fails its branch test and falls through
  // to the bad option line.
  const bool number = !value.empty() && value.find_first_not_of("-0123456789") == std::string::npos;
  const int n = number ? read_int(value.c_str()) : 0;
  if (name == OPTION_PERSONALITY) {
    const std::string file = personality_from_label(value);
    if (file.empty()) print("Error (no personality called \"%s\"): option\n", value.c_str());
    else if (const char* text = file.c_str(); !choose_personality(&text, 1)) print("Error (personality \"%s\" could not be read): option\n", value.c_str());
  } else if (name == OPTION_HASH && number) {
    // Clamping comes before the cast, since a negative number would turn into a huge unsigned
    // size; the 64-bit shift keeps 4096 MB, which is 2^32 bytes, from overflowing an int.
    tt_size_within(uint64_t(std::clamp(n, 1, MAX_TT_MEGABYTES)) << 20);
  } else if (name == OPTION_THREADS && number) {
    set_search_threads(n);
    game_state.threads_chosen = true;
  } else if (name == OPTION_LINES && number) {
    lines_setting = std::clamp(n, 1, MAX_LINES);
  } else if (name == OPTION_LIMIT_STRENGTH && number) {
    set_limit_strength(n != 0);
  } else if (name == OPTION_ELO && number) {
    set_level_elo(n);
  } else if (name == OPTION_BOOK && number) {
    search_settings.book_on = n != 0;
  } else if (name == OPTION_BITBASES && !value.empty()) {
    if (!set_bitbase_folder(value)) print("Error (no bitbases in %s): option\n", value.c_str());
  } else {
    print("Error (bad option): %s\n", text.c_str());
  }
}

int search_lines() { return lines_setting; }

void set_table_memory(int megabytes) {
  const uint64_t total = uint64_t(std::clamp(megabytes, 1, 1 << 20)) << 20;
  // For memory 64 the caches may hold 16 MB. Above that, each gets a budget of 8 MB, an eighth of
  // the total, so the two stay within the quarter and leave at least 48 MB for the main table.
  if (cache_bytes() > total / 4) {
    const uint64_t each = total / 8;
    eval_hash_resize(uint32_t(power_of_two_at_most(each / sizeof(EvalHashEntry))));
    pawn_hash_resize(uint32_t(power_of_two_at_most(each / sizeof(PawnHashEntry))));
  }
  // The cache size is read again because the resize may have changed it, and min stops the
  // unsigned subtraction from wrapping if the caches still exceed the total.
  const uint64_t room = total - std::min(total, cache_bytes());
  tt_size_within(std::min<uint64_t>(room, uint64_t(MAX_TT_MEGABYTES) << 20));
}

// The folder must not be empty, because back() is undefined on an empty string. The option branch
// tests for that, and egtpath passes only an existing directory.
bool set_bitbase_folder(std::string folder) {
  if (folder.back() != '/') folder += '/';
  if (folder.size() > EGBB_PATH_MAX) return false;
  if (search_settings.egbb_loaded && folder == startup_options.egbb_path) return true;
  if (!load_egbb(folder, egbb_cache_bytes(startup_options), startup_options.egbb_load_type)) return false;
  // Stored only after a successful load, so a failed attempt leaves the path of the earlier
  // library in place.
  startup_options.egbb_path = folder;
  search_settings.egbb_loaded = true;
  return true;
}

bool exclude_root_move(const char* word) {
  follow_game_position();
  if (std::strcmp(word, "all") == 0) {
    MoveList list;
    const int legal = game.gen_legal_moves(list);
    exclusions.moves.assign(list.moves, list.moves + legal);
    return true;
  }
  const Move move = legal_move(word);
  if (!move) return false;
  // A move is kept once, however often it is excluded.
  if (std::find(exclusions.moves.begin(), exclusions.moves.end(), move) == exclusions.moves.end())
    exclusions.moves.push_back(move);
  return true;
}

bool include_root_move(const char* word) {
  follow_game_position();
  if (std::strcmp(word, "all") == 0) {
    exclusions.moves.clear();
    return true;
  }
  const Move move = legal_move(word);
  if (!move) return false;
  // Including a move that was not excluded changes nothing and still counts as success.
  exclusions.moves.erase(std::remove(exclusions.moves.begin(), exclusions.moves.end(), move),
                         exclusions.moves.end());
  return true;
}

bool apply_root_exclusions(SearchRequest& request) {
  follow_game_position();
  request.root_filter_count = 0;
  // True with a count of zero means nothing is excluded; the false below means that every legal
  // move is. With 20 legal moves and 2 excluded, the filter gets 18.
  if (exclusions.moves.empty()) return true;
  MoveList list;
  const int legal = game.gen_legal_moves(list);
  for (int i = 0; i < legal; i++)
    if (std::find(exclusions.moves.begin(), exclusions.moves.end(), list.moves[i]) == exclusions.moves.end())
      request.add_root_move(list.moves[i]);
  return request.root_filter_count > 0;
}

int xboard_score(int score) {
  if (!is_exact_mate(score)) return score;
  // The distance must be positive for both sides, as each branch moves away from zero: mate in 3
  // gives 100003, being mated in 3 gives -100003.
  const int moves = mate_in_moves(score);
  return score > 0 ? XBOARD_MATE + moves : -XBOARD_MATE - moves;
}

