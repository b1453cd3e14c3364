// The evaluation's weights: the named tables, reading and writing them in
// personality files, and the records the evaluation reads.
#include "eval/eval_weights.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "board/bitboard.h"
#include "board/pcsq.h"
#include "board/position.h"
#include "board/tokenize.h"
#include "eval/eval_cache.h"
#include "eval/eval_tables.h"

namespace {

// Evaluated at compile time. Fields not assigned here keep the initial values EvalWeights gives
// them, or zero, so a new table needs no line here unless its defaults come from pcsq_parts.
constexpr EvalWeights make_default_weights() {
  EvalWeights w{};
  using namespace pcsq_parts;
  // The five values follow the piece codes from the queen on: queen, rook, bishop, knight, pawn.
  // install_weights lists its square tables in the same order.
  for (int k = 0; k < 5; k++) w.piece_value[k] = piece_cp_value[WQUEEN + k];
  // Square index is rank * 8 + file, so i = 28 gives r = 3, f = 4. The rook's table has one row,
  // repeated on every rank.
  for (int i = 0; i < 64; i++) {
    const int r = i / 8, f = i % 8;
    w.queen_pst[i] = queen_pst[r][f];
    w.rook_pst[i] = rook_row[f];
    w.bishop_pst[i] = bishop_pst[r][f];
    w.knight_pst[i] = knight_pst[r][f];
    w.pawn_pst[i] = pawn_pst[r][f];
  }
  return w;
}
// Being constexpr, this exists before any run-time initialiser, so the constructor of current_set
// can copy it.
constexpr EvalWeights DEFAULT_WEIGHTS = make_default_weights();

// Describes a field as a run of ints inside EvalWeights: the offset is counted in ints, not bytes,
// and the count comes from sizeof, which flattens arrays of several dimensions. The field's own
// name becomes the word used in personality files, so renaming a field changes the file format.
#define WEIGHT_TABLE(field, lo, hi, per_line)                                                               \
  WeightTable {                                                                                             \
    #field, offsetof(EvalWeights, field) / sizeof(int), int(sizeof(EvalWeights::field) / sizeof(int)), lo, hi, \
        per_line                                                                                            \
  }

// Ranges: wide enough for any sensible tuning, narrow enough that no sum
// leaves the 16 bits of a cached score in practice. King-attack units and
// tables and tropism stay at least 0: the attack count indexes the table.
const std::vector<WeightTable> TABLES = {
    WEIGHT_TABLE(piece_value, 0, 3000, 5),
    WEIGHT_TABLE(queen_pst, -500, 500, 8),
    WEIGHT_TABLE(rook_pst, -500, 500, 8),
    WEIGHT_TABLE(bishop_pst, -500, 500, 8),
    WEIGHT_TABLE(knight_pst, -500, 500, 8),
    WEIGHT_TABLE(pawn_pst, -500, 500, 8),
    WEIGHT_TABLE(bishop_pair, -500, 500, 8),
    WEIGHT_TABLE(exchange_rules, -20, 20, 8),
    WEIGHT_TABLE(lone_king, -2000, 2000, 8),
    WEIGHT_TABLE(endgame_scales, 0, 8, 8),
    WEIGHT_TABLE(king_end_pst, -500, 500, 8),
    WEIGHT_TABLE(kbnk_table, -500, 500, 8),
    WEIGHT_TABLE(trapped_bishop, -1000, 1000, 8),
    WEIGHT_TABLE(trapped_knight, -1000, 1000, 8),
    WEIGHT_TABLE(rook_shut_in, -1000, 1000, 8),
    WEIGHT_TABLE(bishop_on_rim, -1000, 1000, 8),
    WEIGHT_TABLE(knight_in_corner, -1000, 1000, 8),
    WEIGHT_TABLE(blocked_centre_pawn, -1000, 1000, 8),
    WEIGHT_TABLE(early_queen, -1000, 1000, 8),
    WEIGHT_TABLE(castle_path, -1000, 1000, 8),
    WEIGHT_TABLE(side_to_move, -1000, 1000, 8),
    WEIGHT_TABLE(hanging_pieces, -1000, 1000, 8),
    WEIGHT_TABLE(doubled_pawn, -500, 500, 8),
    WEIGHT_TABLE(isolated_pawn, -500, 500, 8),
    WEIGHT_TABLE(backward_pawn, -500, 500, 8),
    WEIGHT_TABLE(passed_pawn, -1000, 1000, 8),
    WEIGHT_TABLE(candidate_pawn, -1000, 1000, 8),
    WEIGHT_TABLE(passed_pawn_support, -128, 128, 8),
    WEIGHT_TABLE(passed_pawn_kings, -192, 192, 8),
    WEIGHT_TABLE(pawn_race, -2000, 2000, 8),
    WEIGHT_TABLE(more_pawns, -1000, 1000, 8),
    WEIGHT_TABLE(king_centre, -1000, 1000, 8),
    WEIGHT_TABLE(knight_mobility, -200, 200, 9),
    WEIGHT_TABLE(knight_safe_mobility, -200, 200, 9),
    WEIGHT_TABLE(bishop_mobility, -200, 200, 14),
    WEIGHT_TABLE(bishop_safe_mobility, -200, 200, 14),
    WEIGHT_TABLE(rook_mobility, -200, 200, 15),
    WEIGHT_TABLE(rook_safe_mobility, -200, 200, 15),
    WEIGHT_TABLE(queen_mobility, -200, 200, 14),
    WEIGHT_TABLE(queen_safe_mobility, -200, 200, 14),
    WEIGHT_TABLE(no_safe_square, -200, 200, 8),
    WEIGHT_TABLE(one_safe_square, -200, 200, 8),
    WEIGHT_TABLE(queen_no_safe_square, -200, 200, 8),
    WEIGHT_TABLE(queen_one_safe_square, -200, 200, 8),
    WEIGHT_TABLE(queen_two_safe_squares, -200, 200, 8),
    WEIGHT_TABLE(knight_outpost, -200, 200, 8),
    WEIGHT_TABLE(bishop_outpost, -200, 200, 8),
    WEIGHT_TABLE(tropism, 0, 200, 8),
    WEIGHT_TABLE(file_tropism, 0, 200, 8),
    WEIGHT_TABLE(pin, -500, 500, 8),
    WEIGHT_TABLE(rook_on_7th, -1000, 1000, 9),
    WEIGHT_TABLE(open_file, -1000, 1000, 13),
    WEIGHT_TABLE(rook_endgame_rank, -500, 500, 8),
    WEIGHT_TABLE(rook_behind_passer, -500, 500, 8),
    WEIGHT_TABLE(king_attack_units, 0, 20, 8),
    WEIGHT_TABLE(king_attack, 0, 3000, 16),
    WEIGHT_TABLE(king_attack_kept, 0, 100, 8),
    WEIGHT_TABLE(king_file, 0, 20, 8),
    WEIGHT_TABLE(king_rank, 0, 20, 8),
    WEIGHT_TABLE(shelter_holes, 0, 20, 8),
    WEIGHT_TABLE(shelter_pawns, -20, 20, 8),
    WEIGHT_TABLE(fianchetto, -20, 20, 8),
    WEIGHT_TABLE(shelter_unit, -100, 100, 8),
    WEIGHT_TABLE(pawn_storm, -100, 100, 8),
    WEIGHT_TABLE(king_open_file, -500, 500, 8),
    WEIGHT_TABLE(king_mid_pst, -500, 500, 8),
};
#undef WEIGHT_TABLE

int table_entries() {
  int n = 0;
  for (const WeightTable& t : TABLES) n += t.count;
  return n;
}
// Must stay below TABLES: objects in one source file are initialised in order of definition, and
// the sum needs the filled vector.
const int ENTRIES = table_entries();

// The table and entry of flat entry k (one phase).
const WeightTable& table_of_entry(int k, int& entry) {
  // Walks the tables, taking each one's count off k until k falls inside one. With 5 entries in
  // piece_value, k = 7 leaves 2, which is entry 2 of queen_pst.
  for (const WeightTable& t : TABLES) {
    if (k < t.count) {
      entry = k;
      return t;
    }
    k -= t.count;
  }
  // Reached only for k at or past ENTRIES; the callers below check their index first.
  entry = 0;
  return TABLES.back();
}

// Looks only at the first character after an optional sign. An empty word or a lone sign is no
// number.
bool is_number(const char* word) {
  const char* p = word + (*word == '-' || *word == '+');
  return *p >= '0' && *p <= '9';
}

WeightSet current_set;
// Static storage for the mixed weights: active_weights keeps pointers into it, so installing a set
// rewrites these records in place.
EvalWeights blended_store[WEIGHT_BUCKETS];

}  // namespace

// Weights are read and written through int pointers across the whole record, which needs a whole
// number of ints.
static_assert(sizeof(EvalWeights) % sizeof(int) == 0);
// These three tie each table's length to the last index the evaluation may use; changing one side
// alone stops the build.
static_assert(std::size(EvalWeights{}.rook_on_7th) == evalt::ROOK_7TH_MAX + 1);
static_assert(std::size(EvalWeights{}.open_file) == evalt::OPEN_FILE_MAX + 1);
static_assert(std::size(EvalWeights{}.king_attack) == evalt::KING_ATTACK_MAX + 1);

const EvalWeights& default_weights() { return DEFAULT_WEIGHTS; }

WeightSet::WeightSet() : phase{DEFAULT_WEIGHTS, DEFAULT_WEIGHTS} {}

const std::vector<WeightTable>& weight_tables() { return TABLES; }

const WeightTable* find_weight_table(std::string_view name) {
  for (const WeightTable& t : TABLES)
    if (name == t.name) return &t;
  return nullptr;
}

// On entry words[i] is the table's name, and the list must end with a null pointer. False means
// the word names no table and leaves i alone. True means the word was handled, even if its values
// were refused, with i on the last word used, so the caller's own step moves to the next one.
bool read_weight_table(const char* who, char* const* words, size_t& i, WeightSet& set, std::string& messages) {
  const std::string_view word = words[i];
  const WeightTable* t = find_weight_table(word);
  int phases = 3;  // bit 0 the middlegame, bit 1 the endgame
  // The full name is tried first, then the name without its phase suffix: "pin_eg" finds pin with
  // phases = 2. The length test keeps the subtraction from wrapping on short words.
  if (!t && word.size() > 3) {
    const std::string_view stem = word.substr(0, word.size() - 3), suffix = word.substr(word.size() - 3);
    if (suffix == "_mg" || suffix == "_eg") {
      t = find_weight_table(stem);
      phases = suffix == "_mg" ? 1 : 2;
    }
  }
  if (!t) return false;
  const std::string lead = std::string("Personality ") + who + ": " + std::string(word);
  // Values are gathered aside and copied only when all are present and in range, so a refused
  // table leaves the set untouched.
  std::vector<int> values;
  size_t at = i + 1;
  // Stops once the table is full, so a surplus number stays for the caller to meet as a word.
  for (; words[at] && is_number(words[at]) && int(values.size()) < t->count; at++) {
    const int v = read_int(words[at]);
    if (v < t->min || v > t->max) {
      messages += lead + " value " + std::to_string(values.size() + 1) + " (" + words[at] + ") is outside " +
                  std::to_string(t->min) + " to " + std::to_string(t->max) + ": table unchanged\n";
      // Past the rest of the table's numbers, so they are not read as words.
      while (words[at + 1] && is_number(words[at + 1])) at++;
      i = at;
      return true;
    }
    values.push_back(v);
  }
  if (int(values.size()) < t->count) {
    messages += lead + " wants " + std::to_string(t->count) + " values, has " + std::to_string(values.size()) +
                ": table unchanged\n";
    // at is the first word not used, so one step back is the last number read, or the name itself
    // if there was none.
    i = at - 1;
    return true;
  }
  for (int phase = 0; phase < 2; phase++)
    if (phases & (1 << phase)) std::copy(values.begin(), values.end(), weight_values(set.phase[phase], *t));
  i = at - 1;
  return true;
}

namespace {

void append_values(std::string& out, const char* name, const char* suffix, const WeightTable& t, const int* v) {
  out += std::string(name) + suffix;
  const bool one_line = t.count <= t.per_line;
  for (int k = 0; k < t.count; k++) {
    // A table longer than per_line starts each row on an indented new line: the 80 king_attack
    // entries make five rows of 16.
    if (!one_line && k % t.per_line == 0) out += "\n ";
    out += " " + std::to_string(v[k]);
  }
  out += "\n";
}

}  // namespace

// Writes only what differs from the defaults, in names read_weight_table accepts, so reading the
// text over a default set restores this one. Equal phases share one unsuffixed table; otherwise
// both are written, even if one still has its default values.
std::string weights_text(const WeightSet& set) {
  std::string out;
  for (const WeightTable& t : TABLES) {
    const int* d = weight_values(DEFAULT_WEIGHTS, t);
    const int* mg = weight_values(set.phase[WEIGHTS_MG], t);
    const int* eg = weight_values(set.phase[WEIGHTS_EG], t);
    const bool same = std::equal(mg, mg + t.count, eg);
    if (same && std::equal(mg, mg + t.count, d)) continue;
    if (same) {
      append_values(out, t.name, "", t, mg);
    } else {
      append_values(out, t.name, "_mg", t, mg);
      append_values(out, t.name, "_eg", t, eg);
    }
  }
  return out;
}

ActiveWeights active_weights = [] {
  ActiveWeights a{};
  a.single = &current_set.phase[WEIGHTS_MG];
  for (auto& b : a.by_material) b = &current_set.phase[WEIGHTS_MG];
  return a;
}();

const WeightSet& current_weights() { return current_set; }

void install_weights(const WeightSet& set) {
  // Copied first, because the pointers set below must refer to lasting storage and not to the
  // caller's set.
  current_set = set;
  const EvalWeights& mg = current_set.phase[WEIGHTS_MG];
  const EvalWeights& eg = current_set.phase[WEIGHTS_EG];
  // With equal phases every bucket shares one record; otherwise single is null and the weights
  // must be taken by material.
  active_weights.blended = std::memcmp(&mg, &eg, sizeof mg) != 0;
  active_weights.single = active_weights.blended ? nullptr : &mg;
  uint64_t seed = 0x9E3779B97F4A7C15ULL;
  for (int b = 0; b < WEIGHT_BUCKETS; b++) {
    if (!active_weights.blended) {
      active_weights.by_material[b] = &mg;
      active_weights.pawn_key[b] = 0;
      continue;
    }
    // Full middlegame weight from 62 points of piece material (all pieces
    // on the board) down to the endgame's at none.
    const int f = std::min(2 * b, 62);
    const int* m = reinterpret_cast<const int*>(&mg);
    const int* e = reinterpret_cast<const int*>(&eg);
    int* out = reinterpret_cast<int*>(&blended_store[b]);
    // Integer mix that drops the fraction. For b = 10, f = 20: values 100 and 40 give (2000 +
    // 1680) / 62 = 59. From b = 31 on the result is exactly the middlegame value.
    for (size_t k = 0; k < sizeof(EvalWeights) / sizeof(int); k++) out[k] = (m[k] * f + e[k] * (62 - f)) / 62;
    active_weights.by_material[b] = &blended_store[b];
    seed += 0x9E3779B97F4A7C15ULL;
    // The splitmix64 mixing steps. They are invertible and each bucket has its own seed, so no two
    // buckets share a key, and the fixed start gives the same keys at every install.
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    active_weights.pawn_key[b] = z ^ (z >> 31);
  }
  // The running sums carry the middlegame values and the endgame's
  // difference from them; the evaluation blends the difference in.
  const int* square[5] = {mg.queen_pst, mg.rook_pst, mg.bishop_pst, mg.knight_pst, mg.pawn_pst};
  const int* eg_square[5] = {eg.queen_pst, eg.rook_pst, eg.bishop_pst, eg.knight_pst, eg.pawn_pst};
  active_weights.blended_pcsq = set_pcsq(mg.piece_value, square, eg.piece_value, eg_square);
  // Scores cached under the old weights would otherwise still be found by their keys.
  eval_cache_clear();
}

// Flat indices run through all middlegame entries first, then all endgame ones: index ENTRIES is
// the first endgame entry.
int weight_count() { return 2 * ENTRIES; }

std::string weight_name(int index) {
  if (index < 0 || index >= weight_count()) return {};
  int entry;
  const WeightTable& t = table_of_entry(index % ENTRIES, entry);
  return std::string(t.name) + (index < ENTRIES ? "_mg[" : "_eg[") + std::to_string(entry) + "]";
}

// Inverse of weight_name, found by building every name in turn, so it is too slow for repeated use
// in a hot loop.
int weight_index(std::string_view name) {
  for (int k = 0; k < weight_count(); k++)
    if (weight_name(k) == name) return k;
  return -1;
}

// An index out of range gives 0, which a caller cannot tell from a weight of 0.
int weight_value(const WeightSet& set, int index) {
  if (index < 0 || index >= weight_count()) return 0;
  int entry;
  const WeightTable& t = table_of_entry(index % ENTRIES, entry);
  return weight_values(set.phase[index < ENTRIES ? 0 : 1], t)[entry];
}

// Clamps to the table's range, where read_weight_table refuses the whole table. Only the given set
// changes; the evaluation sees it after install_weights.
void set_weight_value(WeightSet& set, int index, int value) {
  if (index < 0 || index >= weight_count()) return;
  int entry;
  const WeightTable& t = table_of_entry(index % ENTRIES, entry);
  weight_values(set.phase[index < ENTRIES ? 0 : 1], t)[entry] = std::clamp(value, t.min, t.max);
}

bool write_weights_file(const char* path, const WeightSet& set, std::string& messages, bool append) {
  std::FILE* file = std::fopen(path, append ? "a" : "w");
  if (!file) {
    messages += std::string("cannot write ") + path + "\n";
    return false;
  }
  const std::string text = weights_text(set);
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose comes first in the test so that the file is closed even after a short write. Its result
  // counts too, since buffered text may fail to reach the disk only then.
  if (std::fclose(file) != 0 || !ok) {
    messages += std::string("cannot write ") + path + "\n";
    return false;
  }
  return true;
}
