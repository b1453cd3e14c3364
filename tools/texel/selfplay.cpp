/*
 * Plays games of the engine against itself and records the quiet positions, labelled with the
 * result each game ends in. init_search_engine must come first and load_bitbases, if used, after
 * it; run_worker then calls play_game for its share of the games and appends each finished one to
 * its own file. Within a game, every position is checked for an end, tested for quietness and then
 * searched for the next move. Search settings, search memory and tables are shared by the whole
 * process, so games in one process run one after another.
 */
#include "selfplay.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "board/position.h"
#include "driver/engine.h"
#include "driver/game_end.h"
#include "driver/output.h"
#include "eval/bitbase.h"
#include "eval/eval_cache.h"
#include "eval/eval_weights.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"
#include "search/search_listener.h"
#include "search/search_params.h"
#include "search/search_run.h"
#include "search/searcher.h"
#include "search/threads.h"

namespace {

// Set by load_bitbases alone. While it is false, bitbase_result and is_quiet never probe.
bool bitbases_loaded = false;

// The games' random choices: one stream per game, from the run's seed.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t next() {
    // SplitMix64: the state only moves on by a fixed step and the output is a scrambled copy of
    // it, so neighbouring seeds still give unrelated streams.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0..n-1. n must be above zero, which random_opening ensures by testing for an empty move
  // list first.
  int below(int n) { return int(next() % uint64_t(n)); }
};

uint64_t game_seed(uint64_t run_seed, uint32_t game) {
  // The seed depends on the run seed and game number alone, so a resumed game gets the same stream
  // whichever games were played before it. Adding 1 keeps game 0 from using the run seed
  // unchanged.
  Random r(run_seed ^ (uint64_t(game) + 1) * 0xD1B54A32D192ED03ull);
  return r.next();
}

// Game rules beyond the board's: a game this long is a draw; a score this
// far from zero for this many plies in a row decides it (the side ahead
// wins), as does a score this close to zero for long late in the game.
constexpr int MAX_GAME_PLIES = 600;
constexpr int WON_SCORE = 1000, WIN_PLIES = 8;
constexpr int DRAWN_SCORE = 8, DRAW_PLIES = 20, DRAW_FROM_PLY = 120;
// An opening whose first search finds one side this far ahead is drawn again.
constexpr int OPENING_MAX_SCORE = 200, OPENING_TRIES = 20;

Move search_move(const Position& game, uint32_t nodes, int& white_score) {
  search_searcher->set_root(game);
  search_settings.history_base = 0;
  SearchRequest request;
  request.limits.max_nodes = nodes;
  request.limits.move_time = 100000;  // the node budget ends every search first
  request.engine_side = NEUTRAL;
  SearchRun search(request, search_settings, search_memory, *quiet_listener);
  const Move m = find_best_move(*search_searcher, search);
  // Callers read the sign from White's side: play_game takes a high positive score as a White win.
  white_score = search_memory.root_score.load(std::memory_order_relaxed);
  return m;
}

// The result the bitbases give the game position, or -1.
int bitbase_result(const Position& s) {
  int score;
  if (!bitbases_loaded || s.all_man_count > EGBB_MAX_MEN || !probe_bitbase(s, score)) return -1;
  if (score == 0) return RESULT_DRAWN;
  // The score is from the side to move. With Black to move and a negative score both comparisons
  // are false, hence equal, and White wins.
  const bool white_wins = (score > 0) == (s.player == WHITE);
  return white_wins ? RESULT_WHITE : RESULT_BLACK;
}

// Uses -1 for a game that goes on, as bitbase_result does, so play_game can try one after the
// other.
int board_result(Position& s) {
  switch (check_game_end(s)) {
    case RESULT_WHITE_WINS: return RESULT_WHITE;
    case RESULT_BLACK_WINS: return RESULT_BLACK;
    case RESULT_DRAW: return RESULT_DRAWN;
    default: return -1;
  }
}

// A few random legal moves from the start position, drawn again (from the
// same stream) while they end the game or leave one side far ahead.
void random_opening(Position& g, Random& rng, const RunHeader& run) {
  for (int attempt = 0;; attempt++) {
    g.set_start_position();
    bool over = false;
    for (int i = 0; i < run.random_plies && !over; i++) {
      MoveList legal;
      g.gen_legal_moves(legal);
      if (legal.count == 0) over = true;
      else g.do_move(legal.moves[rng.below(legal.count)]);
    }
    // An opening that ended the game is never accepted, however many attempts were made, because
    // this skips the test for the last try.
    if (over || board_result(g) >= 0) continue;
    // The twentieth attempt and later ones are taken without a search, so a run of lopsided
    // openings cannot loop for ever.
    if (attempt + 1 >= OPENING_TRIES) return;
    int score;
    search_move(g, run.nodes, score);
    if (std::abs(score) <= OPENING_MAX_SCORE) return;
  }
}

// Built on first use and kept for the whole process. It is separate from search_searcher, so
// testing for quietness leaves the game's searcher alone.
std::unique_ptr<Searcher>& quiet_searcher() {
  static std::unique_ptr<Searcher> s = std::make_unique<Searcher>();
  return s;
}

}  // namespace

bool init_search_engine(const std::string& personality, std::string& error) {
  spin_unlock(global_lock);
  // One thread keeps a search with a node budget repeatable; several would share the hash table in
  // an order that varies from run to run.
  set_threads(1);
  search_settings.egbb_loaded = false;
  search_settings.book_on = false;
  tt_size_command(16);
  eval_hash_size_command(4);
  pawn_hash_size_command(2);
  std::string messages;
  WeightSet weights;
  // A failed load returns before install_weights, so the weights in use are not replaced.
  if (!load_personality(personality.c_str(), personality_params[0], messages, &weights)) {
    error = "cannot load personality " + personality + " from " + personality_folder;
    return false;
  }
  personality_params[1] = personality_params[2] = personality_params[0];
  install_weights(weights);
  return true;
}

std::FILE* quiet_engine_output() {
  // Text still buffered must go out before descriptor 1 is redirected, or it would end up in
  // /dev/null.
  std::fflush(stdout);
  const int saved = dup(1);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (saved < 0 || null_fd < 0) return stdout;
  dup2(null_fd, 1);
  close(null_fd);
  // The returned stream writes to the former standard output, while everything printed through
  // stdout is discarded. If the setup fails, the caller gets stdout itself.
  std::FILE* out = fdopen(saved, "w");
  if (!out) return stdout;
  std::setvbuf(out, nullptr, _IOLBF, 0);
  return out;
}

bool load_bitbases(const std::string& folder) {
  bitbases_loaded = load_egbb(folder, 4 << 20, 1);
  search_settings.egbb_loaded = bitbases_loaded;
  return bitbases_loaded;
}

int quiescence_score(Searcher& s) {
  SearchRun search(SearchRequest(), search_settings, search_memory, *quiet_listener);
  // Puts the polling point as far off as the type allows.
  search.stats.poll_at = std::numeric_limits<uint64_t>::max();
  // Deep enough that the quiescence search tries checks against a king in
  // danger, as it does below a real search.
  search.iteration_depth = 4;
  search.root = &s;
  s.run = &search;
  s.ply = 0;
  s.pstack = s.stack;
  // The searcher is reused, so the record of the position tested before is cleared.
  s.stack[0] = PlyRecord{};
  s.evaluate_node(EVAL_FULL);
  const int score = s.qsearch_below_root();
  // search is local to this function, so the pointer to it must not outlive the call.
  s.run = nullptr;
  return score;
}

// s must already be set to the position. The cheap tests come first: a king under attack or a
// bitbase answer rules the position out. What remains is quiet only if quiescence search returns
// exactly the static score: 35 against 35 passes, 35 against 120 does not.
bool is_quiet(Searcher& s) {
  if (s.in_check() || s.attacked(s.opponent, s.king_square(s.player))) return false;
  int score;
  if (bitbases_loaded && s.all_man_count <= EGBB_MAX_MEN && probe_bitbase(s, score)) return false;
  EvalResult r;
  const int static_score = evaluate(s, r, EVAL_FULL);
  return quiescence_score(s) == static_score;
}

GameTrailer play_game(uint32_t game, const RunHeader& run, std::vector<PackedPosition>& out) {
  const auto start = std::chrono::steady_clock::now();
  // Every game starts from empty tables: the same seed gives the same game.
  tt_clear();
  eval_cache_clear();
  search_memory = SearchMemory{};
  // The tables and search memory are reset before this point because random_opening already
  // searches.
  Random rng(game_seed(run.seed, game));
  auto g = std::make_unique<Position>();
  random_opening(*g, rng, run);

  Searcher& q = *quiet_searcher();
  // out may hold earlier records; only those from here on are relabelled and counted as this
  // game's.
  const size_t first = out.size();
  int result = -1, win_streak = 0, draw_streak = 0, last_sign = 0;
  while (result < 0) {
    if ((result = board_result(*g)) >= 0 || (result = bitbase_result(*g)) >= 0) break;
    if (g->hply >= MAX_GAME_PLIES) {
      result = RESULT_DRAWN;
      break;
    }
    q.set_root(*g);
    // The result is not known yet, so the drawn label is a placeholder that the loop after the
    // game overwrites.
    if (is_quiet(q)) out.push_back(pack_position(*g, RESULT_DRAWN, game));
    int score;
    const Move m = search_move(*g, run.nodes, score);
    if (!m) break;  // cannot happen: the board had a legal move
    const int sign = score >= WON_SCORE ? 1 : score <= -WON_SCORE ? -1 : 0;
    // Scores of 1100, 1200 and -1050 give streaks of 1, 2 and 1: a change of side starts over at
    // one, and any score between the limits resets to zero.
    win_streak = sign != 0 && sign == last_sign ? win_streak + 1 : sign != 0;
    last_sign = sign;
    // The streak is counted from the first move but has effect only from ply 120, so drawn scores
    // at plies 101 to 120 are the earliest that can end a game.
    draw_streak = std::abs(score) <= DRAWN_SCORE ? draw_streak + 1 : 0;
    if (win_streak >= WIN_PLIES) result = sign > 0 ? RESULT_WHITE : RESULT_BLACK;
    else if (draw_streak >= DRAW_PLIES && g->hply >= DRAW_FROM_PLY) result = RESULT_DRAWN;
    // The move is still played when the scores have just decided the game; the loop ends
    // afterwards.
    g->do_move(m);
  }
  if (result < 0) result = RESULT_DRAWN;
  // 0x1F keeps the side to move and the castling bits. Flags of 0x3F, a drawn label, become 0x5F
  // for a White win.
  for (size_t i = first; i < out.size(); i++) out[i].flags = uint8_t((out[i].flags & 0x1F) | result << 5);

  GameTrailer t;
  t.game = game;
  t.kept = uint32_t(out.size() - first);
  t.plies = uint32_t(g->hply);
  // The time includes choosing the opening, with its searches.
  t.ms = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  t.result = uint8_t(result);
  return t;
}

bool run_worker(const std::string& folder, const RunHeader& run, int report_every, std::string& error) {
  namespace fs = std::filesystem;
  const std::string path = folder + "/part-" + std::to_string(run.worker) + ".tpos";
  // With four workers, worker 1 plays games 1, 5, 9 and so on, so no two workers share a game.
  uint32_t next = run.worker;
  uint64_t kept = 0, ms = 0, done = 0;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    PositionFile pf;
    if (!read_position_file(path, pf, error)) return false;
    const RunHeader& h = pf.header;
    // The number of games is not compared, so a finished run can be extended with a larger
    // --games.
    if (h.seed != run.seed || h.nodes != run.nodes || h.random_plies != run.random_plies ||
        h.workers != run.workers || h.worker != run.worker) {
      error = path + " belongs to another run (seed, nodes, random plies or workers differ)";
      return false;
    }
    // A game cut off by the end of the last run is played again.
    fs::resize_file(path, uint64_t(pf.complete_bytes), ec);
    if (ec) {
      error = "cannot cut " + path + " back to its complete games";
      return false;
    }
    for (const GameTrailer& t : pf.games) kept += t.kept, ms += t.ms;
    done = pf.games.size();
    // If game 9 was the last complete one of four workers' file 1, play goes on at 13.
    if (!pf.games.empty()) next = pf.games.back().game + run.workers;
  }
  std::FILE* f = std::fopen(path.c_str(), done || fs::exists(path, ec) ? "ab" : "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  // Only a new file gets a header; one being resumed has passed read_position_file and already
  // carries it.
  if (std::ftell(f) == 0) write_header(f, run);
  std::vector<PackedPosition> records;
  for (uint32_t game = next; game < run.games; game += run.workers) {
    records.clear();
    const GameTrailer t = play_game(game, run, records);
    // The trailer goes last, since the reader accepts a game's records only on reaching it.
    records.push_back(pack_trailer(t));
    std::fwrite(records.data(), sizeof(PackedPosition), records.size(), f);
    // Flushing after each game means a stopped process loses no more than the game in progress.
    std::fflush(f);
    kept += t.kept, ms += t.ms, done++;
    // Zero or less turns the reports off and also keeps the modulo from dividing by zero. The
    // counts include games from earlier runs.
    if (report_every > 0 && done % uint64_t(report_every) == 0)
      std::fprintf(stderr, "worker %d: %llu games, %llu positions, %.0f s of play\n", run.worker,
                   (unsigned long long)done, (unsigned long long)kept, double(ms) / 1000);
  }
  std::fclose(f);
  return true;
}
