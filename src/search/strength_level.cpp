// Strength levels: the level map, the node budget, the tempo and the choice
// of the move (see strength_level.h).
#include "search/strength_level.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "search/search_driver.h"
#include "search/search_params.h"
#include "search/search_run.h"
#include "search/searcher.h"

namespace {

// The level map: the settings at a few internal levels, in between
// interpolated (the node rate geometrically). An internal level is named
// after the rating first guessed for it.
struct LevelPoint {
  int elo;
  LevelSettings settings;
};
constexpr LevelPoint LEVEL_MAP[] = {
    {800, {150, 150, 130, 6, 450}},
    {1200, {700, 100, 90, 5, 300}},
    {1500, {2500, 70, 60, 4, 200}},
    {1800, {9000, 45, 40, 4, 130}},
    {2100, {35000, 25, 22, 3, 80}},
    {2400, {150000, 10, 10, 2, 35}},
    {2600, {1000000, 0, 1, 1, 0}},
};

// The label a user asks for, onto the internal level that plays at that
// rating, as the ladder's games measured it (tools/match/levels_ladder; the
// README gives the ratings and their errors). The internal levels 1500 to
// 2500 measured close to a line (rating = 0.847 internal - 100), which gives
// 1200 to 1800 (800 is that line extended); 2100 lies between the internal
// 2500 and the full engine, where the line bends up.
constexpr int LEVEL_LABELS[][2] = {
    {800, 1062}, {1200, 1535}, {1500, 1889}, {1800, 2243}, {2100, 2553}, {LEVEL_ELO_MAX, 2600},
};

int internal_level(int label) {
  constexpr int n = int(sizeof LEVEL_LABELS / sizeof LEVEL_LABELS[0]);
  if (label <= LEVEL_LABELS[0][0]) return LEVEL_LABELS[0][1];
  int k = 1;
  while (k < n - 1 && LEVEL_LABELS[k][0] < label) k++;
  const int* a = LEVEL_LABELS[k - 1];
  const int* b = LEVEL_LABELS[k];
  if (label >= b[0]) return b[1];
  return a[1] + (label - a[0]) * (b[1] - a[1]) / (b[0] - a[0]);
}

// A search at a level without a clock (go depth, go nodes) budgets nodes as
// for a move of this many ms.
constexpr int LEVEL_UNTIMED_MS = 1000;
// Every move searches at least this many nodes: two plies at the lowest level.
constexpr uint64_t LEVEL_MIN_NODES = 60;
// Polls come often enough that a small budget ends near its mark.
constexpr uint64_t LEVEL_POLL_MIN = 64;
// The share of the move's budget a level thinks at least: from the lower to
// the upper share, drawn per move.
constexpr double TEMPO_SHARE_LOW = 0.45, TEMPO_SHARE_HIGH = 0.85;
// How long the tempo wait sleeps between two polls.
constexpr int TEMPO_POLL_MS = 2;

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A uniform draw in [0, 1) from the game's seed, the position and a purpose.
double draw(uint64_t seed, uint64_t key, uint64_t purpose) {
  return double(mix(seed ^ mix(key ^ purpose)) >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace

LevelSettings level_settings(int label) {
  const int elo = internal_level(label);
  constexpr int n = int(sizeof LEVEL_MAP / sizeof LEVEL_MAP[0]);
  if (elo <= LEVEL_MAP[0].elo) return LEVEL_MAP[0].settings;
  if (elo >= LEVEL_MAP[n - 1].elo) return LEVEL_MAP[n - 1].settings;
  int k = 1;
  while (LEVEL_MAP[k].elo < elo) k++;
  const LevelPoint& a = LEVEL_MAP[k - 1];
  const LevelPoint& b = LEVEL_MAP[k];
  const double t = double(elo - a.elo) / (b.elo - a.elo);
  auto lin = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  LevelSettings s;
  s.nodes_per_second = int(std::lround(a.settings.nodes_per_second *
                                       std::pow(double(b.settings.nodes_per_second) / a.settings.nodes_per_second, t)));
  s.noise = lin(a.settings.noise, b.settings.noise);
  s.temperature = std::max(1, lin(a.settings.temperature, b.settings.temperature));
  s.lines = lin(a.settings.lines, b.settings.lines);
  s.max_loss = lin(a.settings.max_loss, b.settings.max_loss);
  return s;
}

double level_sharpness(int tactical_moves, int spread) {
  const double tactics = std::min(1.0, tactical_moves / 5.0);
  const double swing = std::clamp(spread / 300.0, 0.0, 0.5);
  return tactics + swing;
}

// A mate it sees is played. With an obvious recapture among the candidates
// the choice is between it and the best move: nobody forgets to take back.
// Otherwise each candidate within the level's largest loss is weighted by
// exp(-loss / temperature); quiet positions halve both the temperature and
// the largest loss, sharp ones double them, so that a level blunders where
// a person would.
int level_pick(const LevelCandidate* c, int count, const bool* obvious, const LevelSettings& ls, double sharpness,
               double r) {
  if (count <= 1 || c[0].score > MATE_BOUND || obvious[0]) return 0;
  const double factor = 0.5 + sharpness;
  const double temperature = std::max(1.0, ls.temperature * factor);
  const double cap = ls.max_loss * factor;
  bool any_obvious = false;
  for (int i = 1; i < count; i++)
    if (obvious[i] && c[0].score - c[i].score <= cap) any_obvious = true;
  double weights[32];
  double total = 0;
  for (int i = 0; i < count && i < 32; i++) {
    const double loss = double(c[0].score) - c[i].score;
    weights[i] = (loss > cap || (i > 0 && any_obvious && !obvious[i])) ? 0 : std::exp(-loss / temperature);
    total += weights[i];
  }
  double x = r * total;
  for (int i = 0; i < count && i < 32; i++) {
    if (x < weights[i]) return i;
    x -= weights[i];
  }
  return 0;
}

void level_begin(Searcher& s, SearchRun& run) {
  LevelRun& lv = run.level;
  lv.active = level_weakens(run.request.level) && !run.request.analyse;
  s.eval_noise = 0;
  if (!lv.active) return;
  lv.settings = level_settings(run.request.level.elo);
  s.eval_noise = lv.settings.noise;
  s.noise_seed = run.request.level.game_seed;
}

void level_budget(const Searcher& s, SearchRun& run) {
  LevelRun& lv = run.level;
  if (!lv.active || run.request.limits.infinite) return;
  const bool timed = run.base.alloc_time != TIME_NONE;
  const int ms = timed ? run.base.alloc_time : LEVEL_UNTIMED_MS;
  lv.node_budget = std::max(LEVEL_MIN_NODES, uint64_t(lv.settings.nodes_per_second) * uint64_t(ms) / 1000);
  const uint64_t interval = std::clamp(lv.node_budget / 8, LEVEL_POLL_MIN, run.base.poll_interval);
  run.base.poll_interval = run.budget.poll_interval = interval;
  if (timed) {
    const double share =
        TEMPO_SHARE_LOW + (TEMPO_SHARE_HIGH - TEMPO_SHARE_LOW) * draw(run.request.level.game_seed, s.hash_key, 1);
    lv.target_ms = int(run.base.alloc_time * share);
  }
}

void level_note_iteration(SearchRun& run, int lines) {
  LevelRun& lv = run.level;
  lv.count = std::min(lines, 32);
  for (int k = 0; k < lv.count; k++) {
    const RootLine& line = run.root_lines[k];
    lv.candidates[k] = {line.pv[0], line.length > 1 ? line.pv[1] : 0, line.score};
  }
}

namespace {

// The budget spent, the level waits until it has thought its share. Every
// poll still hears stop, quit and ponderhit and keeps the hard limit, so
// the wait never costs a game on time.
void wait_tempo(SearchRun& run) {
  LevelRun& lv = run.level;
  if (lv.budget_spent.load(std::memory_order_relaxed)) run.abort_search.store(0, std::memory_order_relaxed);
  else if (run.abort_search.load(std::memory_order_relaxed)) return;  // input or the clock ended it
  while (!run.abort_search.load(std::memory_order_relaxed)) {
    if (!run.awaiting_ponderhit.load(std::memory_order_acquire) && run.search_time().thought >= lv.target_ms) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(TEMPO_POLL_MS));
    poll_search(run);
  }
}

}  // namespace

void level_finish(Searcher& s, SearchRun& run) {
  LevelRun& lv = run.level;
  if (lv.target_ms > 0) wait_tempo(run);
  if (lv.count <= 1) return;
  PlyRecord& root = s.stack[0];
  const Move last = s.hply > 0 ? s.hstack[s.hply - 1].move : 0;
  bool obvious[32];
  for (int i = 0; i < lv.count; i++) {
    const Move m = lv.candidates[i].move;
    obvious[i] = last && move_is_capture(last) && move_is_capture(m) && move_to(m) == move_to(last) && s.see(m) >= 0;
  }
  int tactical = 0;
  for (int i = 0; i < root.count; i++) {
    const Move m = root.moves[i];
    if (move_promotion(m) || (move_is_capture(m) && s.see(m) >= 0)) tactical++;
  }
  const int spread = lv.candidates[0].score - lv.candidates[lv.count - 1].score;
  const int k = level_pick(lv.candidates, lv.count, obvious, lv.settings, level_sharpness(tactical, spread),
                           draw(run.request.level.game_seed, s.hash_key, 2));
  if (k == 0 || lv.candidates[k].move == root.pv[0]) return;
  root.pv[0] = lv.candidates[k].move;
  root.pv[1] = lv.candidates[k].reply;
  root.pv_length = root.pv[1] ? 2 : 1;
}
