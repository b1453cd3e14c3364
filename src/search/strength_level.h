// Strength levels: the engine playing as a weaker player would, the same on
// any machine. A level searches a node budget worked out from its clock (not
// wall time, which a faster machine would turn into strength), sees the
// position through a per-game noise in the evaluation, and chooses among the
// best few root moves by their scores, more loosely the lower the level and
// the sharper the position. It then takes a human share of its clock. A
// mate it sees and an obvious recapture are never passed over.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"

inline constexpr int LEVEL_ELO_MIN = 800;
// The full engine's rating on the scale of the ladder's anchors, as measured
// at 10 s + 0.1 s on one thread; a level at or above it is the full engine.
// No label promises more than the engine has.
inline constexpr int LEVEL_ELO_MAX = 2200;

// What the interface chose: part of every search request.
struct StrengthLevel {
  bool on = false;          // limit strength
  int elo = LEVEL_ELO_MAX;  // the level's label, LEVEL_ELO_MIN to LEVEL_ELO_MAX
  uint64_t game_seed = 0;   // drawn at each new game: the game's noise and choices
};

// The level's internal settings at one rating, from the fitted level map.
struct LevelSettings {
  int nodes_per_second;  // node budget per second of the move's budget
  int noise;             // evaluation noise, at most this many centipawns either way
  int temperature;       // centipawns: a move this much worse is e times less likely
  int lines;             // root moves compared
  int max_loss;          // a move worse than the best by more than this is never chosen
};

// The settings of the level a user labels `label` (UCI_Elo).
LevelSettings level_settings(int label);

// Whether a request's level weakens the engine at all.
inline bool level_weakens(const StrengthLevel& level) { return level.on && level.elo < LEVEL_ELO_MAX; }

// The level's evaluation noise of a position: a function of its key and the
// game's seed, so a position scores the same all game long; triangular in
// -amplitude..amplitude, mostly small.
inline int level_noise(uint64_t key, uint64_t seed, int amplitude) {
  uint64_t z = key ^ seed;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  const int a = int(z & 0xFFFF), b = int((z >> 16) & 0xFFFF);
  return (a + b - 0xFFFF) * amplitude / 0xFFFF;
}

// One root move of the last completed iteration, its score and the reply
// its line expects.
struct LevelCandidate {
  Move move;
  Move reply;
  int score;
};

// What a search at a level keeps while it runs (a member of the run).
struct LevelRun {
  bool active = false;
  LevelSettings settings{};
  uint64_t node_budget = 0;  // 0: none (infinite searches)
  int target_ms = 0;         // the thought a move takes at least, clock allowing
  std::atomic<bool> budget_spent{false};  // the node budget, not input or the clock, ended the search
  int count = 0;             // candidates of the last completed iteration, best first
  LevelCandidate candidates[32];
};

// Sharpness of a root, 0 (quiet) to 1.5: captures that do not lose
// material and promotions among the legal moves, and the spread of the
// candidates' scores.
double level_sharpness(int tactical_moves, int spread);

// The level's pick among the candidates (see strength_level.cpp); r is a
// uniform draw in [0, 1). obvious[i] marks candidate i as an obvious
// recapture.
int level_pick(const LevelCandidate* c, int count, const bool* obvious, const LevelSettings& ls, double sharpness,
               double r);

class Searcher;
struct SearchRun;

// At the start of a search: the level's noise on s (none without a level).
void level_begin(Searcher& s, SearchRun& run);
// Once the move's budget is known: the node budget, the poll interval it
// needs and the tempo target.
void level_budget(const Searcher& s, SearchRun& run);
// After an iteration completed with `lines` lines: they become the
// candidates.
void level_note_iteration(SearchRun& run, int lines);
// After the search: the rest of the tempo target waited out (stop, quit and
// ponderhit still heard, the clock's hard limit kept), then the level's
// move put at the root's pv[0].
void level_finish(Searcher& s, SearchRun& run);
