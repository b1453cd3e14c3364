/*
 * Turns labelled positions into a fitting problem and solves it: engine scores pass through a
 * sigmoid to an expected result, whose mean squared distance from the game's result is the error.
 * Scores are measured in forked processes, because a weight is changed for a whole process at
 * once; each worker writes its share to a file and the parent joins the files in position order.
 * Arithmetic on measured numbers runs on threads instead. The caller fixes K first, then measures
 * a linear set at the current weights and alternates the model's gradient with Adam steps,
 * measuring again as the weights move away.
 */
#include "tuner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

#include "board/tokenize.h"
#include "eval/eval_cache.h"
#include "eval/eval_weights.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "search/searcher.h"
#include "selfplay.h"

// ---- the personality's evaluation weights ----

PersonalityWeights::PersonalityWeights() {
  static const char* const names[] = {"exchange_bonus",       "bishop_pair_scale", "king_safety_scale",
                                      "mobility_scale",       "pawn_structure_scale", "passed_pawn_scale",
                                      "rook_on_7th_scale"};
  // The pointer difference turns a found record into its row number, so each name above must be a
  // row of PERSONALITY_PARAMS.
  for (const char* n : names)
    params_.push_back(int(find_personality_param(n) - PERSONALITY_PARAMS));
}

std::string PersonalityWeights::name(int i) const { return PERSONALITY_PARAMS[params_[i]].name; }
int PersonalityWeights::get(int i) const { return personality_params[0].*PERSONALITY_PARAMS[params_[i]].field; }
void PersonalityWeights::set(int i, int value) { set_personality_param(PERSONALITY_PARAMS[params_[i]], value); }
int PersonalityWeights::min(int i) const { return PERSONALITY_PARAMS[params_[i]].min; }
int PersonalityWeights::max(int i) const { return PERSONALITY_PARAMS[params_[i]].max; }

// ---- the weight tables ----

TableWeights::TableWeights() : set_(current_weights()) {
  for (int i = 0; i < weight_count(); i++) {
    // "knight_mobility_mg[3]": the table is the name before its phase.
    const std::string n = weight_name(i);
    const std::string table = n.substr(0, n.rfind('_'));
    const WeightTable* t = find_weight_table(table);
    // A table that is not found gets a wide default range, so min and max have an entry for every
    // index.
    min_.push_back(t ? t->min : -10000);
    max_.push_back(t ? t->max : 10000);
    // A name that ends in _pst matches by position: with ten letters it is found at 6 = 10 - 4.
    // These weights need recount_pcsq on a position that is already set up.
    running_sum_.push_back(table == "piece_value" || table.find("_pst") == table.size() - 4);
  }
}

int TableWeights::count() const { return weight_count(); }
std::string TableWeights::name(int i) const { return weight_name(i); }
int TableWeights::get(int i) const { return weight_value(set_, i); }
void TableWeights::set(int i, int value) {
  // Installing hands over the whole set, so a value that does not change is not worth it.
  if (weight_value(set_, i) == value) return;
  set_weight_value(set_, i, value);
  install_weights(set_);
}
std::string TableWeights::text() const { return weights_text(set_); }

// ---- error and K ----

double expected_result(double k, double score) { return 1.0 / (1.0 + std::exp(-k * score)); }

namespace {

// Runs body(begin, end, slot) on `threads` threads over [0, n), each on its
// own contiguous share.
template <class Body>
void parallel_ranges(size_t n, int threads, Body body) {
  // Small inputs get fewer threads: 3000 items allow 3000 / 1024 + 1 = 3. The count is only ever
  // lowered (to no less than 1), so callers may size their slots by the number they asked for.
  threads = std::max(1, std::min<int>(threads, int(n / 1024) + 1));
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; t++)
    pool.emplace_back([&, t] { body(n * t / threads, n * (t + 1) / threads, t); });
  // The calling thread takes share 0. The pool's lambdas refer to this function's locals, so every
  // thread must be joined before it returns.
  body(0, n / threads, 0);
  for (std::thread& th : pool) th.join();
}

}  // namespace

double score_error(const std::vector<float>& scores, const std::vector<float>& results, double k, int threads) {
  if (scores.empty()) return 0;
  // One slot per thread, each written by its own thread, so no lock is needed. Slots of threads
  // that were not started stay 0 and add nothing.
  std::vector<double> sums(size_t(std::max(threads, 1)), 0.0);
  parallel_ranges(scores.size(), threads, [&](size_t b, size_t e, int slot) {
    double sum = 0;
    for (size_t i = b; i < e; i++) {
      const double d = results[i] - expected_result(k, scores[i]);
      sum += d * d;
    }
    sums[size_t(slot)] = sum;
  });
  double total = 0;
  for (double s : sums) total += s;
  return total / double(scores.size());
}

double fit_k(const std::vector<float>& scores, const std::vector<float>& results, int threads) {
  // The error is unimodal in K: golden-section search.
  double lo = 1e-5, hi = 0.1;
  const double g = (std::sqrt(5.0) - 1) / 2;
  // Two probes inside the interval, at first about 0.038 and 0.062. The golden ratio makes the
  // surviving probe fall where the next round needs one, so a round costs one new error pass, not
  // two.
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = score_error(scores, results, a, threads), fb = score_error(scores, results, b, threads);
  for (int i = 0; i < 60; i++) {
    // A lower error at a means the minimum lies below b, so b becomes the upper end and a moves
    // into its place. The old a must be copied before it is recomputed. Sixty rounds shrink the
    // interval by 0.618^60, far below any useful precision in K.
    if (fa < fb) {
      hi = b, b = a, fb = fa;
      a = hi - g * (hi - lo);
      fa = score_error(scores, results, a, threads);
    } else {
      lo = a, a = b, fa = fb;
      b = lo + g * (hi - lo);
      fb = score_error(scores, results, b, threads);
    }
  }
  return (lo + hi) / 2;
}

double model_error(const LinearSet& s, const std::vector<double>& delta, double k, int threads,
                   std::vector<double>* grad) {
  // An empty set leaves grad untouched, so a caller that wants a gradient needs at least one
  // position.
  if (s.size() == 0) return 0;
  const size_t nw = delta.size();
  const int slots = std::max(threads, 1);
  std::vector<double> sums(size_t(slots), 0.0);
  // Each thread sums into a gradient of its own; those of idle slots stay empty and the merge
  // below passes over them.
  std::vector<std::vector<double>> grads(static_cast<size_t>(slots));
  parallel_ranges(s.size(), threads, [&](size_t b, size_t e, int slot) {
    double sum = 0;
    std::vector<double>& g = grads[size_t(slot)];
    if (grad) g.assign(nw, 0.0);
    for (size_t p = b; p < e; p++) {
      const double x = expected_result(k, model_score(s, p, delta.data()));
      const double d = x - s.result[p];
      sum += d * d;
      if (!grad) continue;
      // d/dw (x - r)^2 = 2 (x - r) x (1 - x) K coef
      const double f = 2 * d * x * (1 - x) * k;
      // With K 0.005, a score of 0 and a White win, x is 0.5, d is -0.5 and f is -0.00125. A
      // weight with coefficient 2 gets -0.0025, and as Adam moves against the gradient, the weight
      // rises and the score with it.
      for (uint32_t j = s.begin[p]; j < s.begin[p + 1]; j++) g[s.weight[j]] += f * s.coef[j];
    }
    sums[size_t(slot)] = sum;
  });
  double total = 0;
  for (double v : sums) total += v;
  if (grad) {
    grad->assign(nw, 0.0);
    for (const auto& g : grads)
      for (size_t i = 0; i < g.size(); i++) (*grad)[i] += g[i] / double(s.size());
  }
  return total / double(s.size());
}

// ---- measuring on the engine, in worker processes ----

namespace {

// Nothing to move is done at once: an empty vector's data may be null, which
// the C library must not be handed.
bool write_all(std::FILE* f, const void* p, size_t n) { return n == 0 || std::fwrite(p, 1, n, f) == n; }
bool read_all(std::FILE* f, void* p, size_t n) { return n == 0 || std::fread(p, 1, n, f) == n; }

// Results count a White win as 1, so scores given for the side to move are negated when Black is
// to move.
int white_view(const Position& s, int score) { return s.player == WHITE ? score : -score; }

// Forks `workers` processes; worker w runs job(w, begin, end, file) over its
// share of [0, n) into tmp/part-w. Returns the files in order, or false.
template <class Job>
bool run_workers(size_t n, int workers, const std::string& tmp, const char* what, Job job,
                 std::vector<std::string>& files, std::string& error) {
  workers = std::max(1, workers);
  std::vector<pid_t> pids;
  files.clear();
  for (int w = 0; w < workers; w++) {
    files.push_back(tmp + "/" + what + "-" + std::to_string(w) + ".bin");
    // Neighbouring shares meet exactly: 10 positions on 3 workers give 0-3, 3-6 and 6-10. Reading
    // the files in worker order therefore restores the order of the positions.
    const size_t b = n * size_t(w) / size_t(workers), e = n * size_t(w + 1) / size_t(workers);
    // A fork copies unwritten stream buffers too; flushed first, they cannot be written a second
    // time by the child.
    std::fflush(nullptr);
    // The child gets its own copy of the weights as they stand now, so a job may change them
    // without touching the parent or the other workers.
    const pid_t pid = fork();
    if (pid < 0) {
      error = "fork failed";
      return false;
    }
    if (pid == 0) {
      std::FILE* f = std::fopen(files.back().c_str(), "wb");
      const bool ok = f && job(b, e, f);
      if (f) std::fclose(f);
      // _exit ends the child without flushing streams or running the parent's exit handlers, so
      // the file has to be closed before it. The exit code is the job's only report.
      _exit(ok ? 0 : 1);
    }
    pids.push_back(pid);
  }
  bool ok = true;
  // All workers are waited for even after one has failed. One ended by a signal counts as failed
  // too.
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ok &= WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!ok) error = std::string("a worker failed while measuring ") + what + " (files in " + tmp + ")";
  return ok;
}

// The caches would answer with scores of other weights: one entry each,
// emptied before every evaluation that follows a change.
void small_caches() {
  // Called inside a worker, so the parent's tables keep their size.
  eval_hash_resize(1);
  pawn_hash_resize(1);
}

}  // namespace

// Values 0 and 60 both get 16 (60 / 4 is only 15), while 320 and -320 get 80.
int weight_step(int value) { return std::max(16, std::abs(value) / 4); }

bool held_out(uint32_t game, int percent) {
  // The multiplications wrap modulo 2^64 on purpose, to spread neighbouring game numbers. The
  // split depends on nothing but number and percentage, so a resumed run gets the same one, and a
  // higher percentage only adds games to the held-out share. Game 0 hashes to 0 and is held out at
  // any percentage from 1 up.
  uint64_t z = uint64_t(game) * 0x9E3779B97F4A7C15ull;
  z ^= z >> 29;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 32;
  return int(z % 100) < percent;
}

bool measure_linear_set(const std::vector<PackedPosition>& positions, TunableWeights& w,
                        const std::vector<int>& steps, bool central, int workers, const std::string& tmp,
                        LinearSet& out, std::string& error) {
  const int nw = w.count();
  // Positions in blocks, each weight changed once per block: setting a
  // weight may rebuild tables the evaluation reads, so it is set as seldom as
  // the memory of a block of set-up positions allows.
  constexpr size_t BLOCK = 512;
  auto job = [&](size_t b, size_t e, std::FILE* f) {
    small_caches();
    std::vector<std::unique_ptr<Position>> block;
    for (size_t k = 0; k < BLOCK && k < e - b; k++) block.push_back(std::make_unique<Position>());
    std::vector<int> value(static_cast<size_t>(nw));
    for (int i = 0; i < nw; i++) value[size_t(i)] = w.get(i);
    std::vector<int32_t> base(BLOCK), up(BLOCK);
    std::vector<std::vector<uint16_t>> idx(BLOCK);
    std::vector<std::vector<float>> cf(BLOCK);
    EvalResult r;
    // Reads b by reference, so it follows the outer loop from block to block. Only a call that
    // sets positions up can fail, which is why the later calls ignore the result.
    auto eval_block = [&](size_t n, bool set_up, bool recount, int32_t* out) {
      for (size_t k = 0; k < n; k++) {
        Position& s = *block[k];
        if (set_up && !unpack_position(positions[b + k], s)) return false;
        if (recount) s.recount_pcsq();
        eval_cache_clear();
        out[k] = white_view(s, evaluate(s, r, EVAL_FULL));
      }
      return true;
    };
    for (; b < e; b += BLOCK) {
      const size_t n = std::min(BLOCK, e - b);
      if (!eval_block(n, true, false, base.data())) return false;
      for (size_t k = 0; k < n; k++) idx[k].clear(), cf[k].clear();
      for (int i = 0; i < nw; i++) {
        const int v = value[size_t(i)], h = steps[size_t(i)];
        const bool again = w.set_up_again(i);
        // The range may hold a weight back: the step is what it got, and a
        // weight at the top of its range steps down.
        w.set(i, v + h);
        int hi = w.get(i);
        // A weight of 100 at its maximum with step 25 cannot rise, so it is tried at 75 and hi
        // becomes 75.
        if (hi == v) w.set(i, v - h), hi = w.get(i);
        // A weight that moves neither way gets no coefficient: the model sees it as having no
        // effect.
        if (hi == v) continue;
        eval_block(n, false, again, up.data());
        // One-sided: the evaluation at the weights themselves is the base.
        std::vector<int32_t> down_store;
        const int32_t* down = base.data();
        int lo = v;
        if (central) {
          // Mirrors the step that was really taken, not h: if 90 + 22 was held at 100, the other
          // side is 80 and the span 20. If this side is held at v, the base scores serve as the
          // second point.
          w.set(i, v - (hi - v));
          lo = w.get(i);
          if (lo != v) {
            down_store.resize(n);
            eval_block(n, false, again, down_store.data());
            down = down_store.data();
          }
        }
        // The weight, and the sums kept from it, must be back before the next weight is tried, or
        // its differences would contain this change as well.
        w.set(i, v);
        if (again)
          for (size_t k = 0; k < n; k++) block[k]->recount_pcsq();
        // The span may be negative, and the sign then comes out right: a step down from 100 to 75
        // that loses 50 points gives -50 / -25 = 2 per unit.
        const float span = float(hi - lo);
        for (size_t k = 0; k < n; k++)
          if (up[k] != down[k]) idx[k].push_back(uint16_t(i)), cf[k].push_back(float(up[k] - down[k]) / span);
      }
      for (size_t k = 0; k < n; k++) {
        // One record is the base score (4 bytes), the count (2), the weight indices (2 each) and
        // the coefficients (4 each), so three coefficients make 24 bytes. The reading loop below
        // relies on this layout. Indices and count have 16 bits, which limits the number of
        // weights.
        const uint16_t count = uint16_t(idx[k].size());
        if (!write_all(f, &base[k], 4) || !write_all(f, &count, 2) || !write_all(f, idx[k].data(), 2 * size_t(count)) ||
            !write_all(f, cf[k].data(), 4 * size_t(count)))
          return false;
      }
    }
    return true;
  };
  std::vector<std::string> files;
  if (!run_workers(positions.size(), workers, tmp, "coefficients", job, files, error)) return false;
  // begin starts with a 0 and gains one entry per position, so begin[p + 1] exists for the last
  // position too.
  out.base.clear(), out.result.clear(), out.begin.assign(1, 0), out.weight.clear(), out.coef.clear();
  out.base.reserve(positions.size());
  for (const std::string& file : files) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
      error = "cannot read " + file;
      return false;
    }
    int32_t base;
    uint16_t count;
    while (read_all(f, &base, 4) && read_all(f, &count, 2)) {
      const size_t at = out.weight.size();
      out.weight.resize(at + count);
      out.coef.resize(at + count);
      // A record cut short adds no base score, so the count check after the loop rejects the whole
      // set.
      if (!read_all(f, out.weight.data() + at, 2 * size_t(count)) || !read_all(f, out.coef.data() + at, 4 * size_t(count)))
        break;
      out.base.push_back(float(base));
      out.begin.push_back(uint32_t(out.weight.size()));
    }
    std::fclose(f);
    std::remove(file.c_str());
  }
  if (out.base.size() != positions.size()) {
    error = "the workers measured " + std::to_string(out.base.size()) + " of " + std::to_string(positions.size()) +
            " positions";
    return false;
  }
  // Results are matched to scores by index alone, which holds because the files were read in order
  // and the counts agree.
  for (const PackedPosition& p : positions) out.result.push_back(float(result_value(packed_result(p))));
  return true;
}

bool quiescence_scores(const std::vector<PackedPosition>& positions, int workers, std::vector<float>& out,
                       std::string& error) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char tmp[] = "/tmp/talvern-tuner-XXXXXX";
  if (!mkdtemp(tmp)) {
    error = "cannot make a temporary folder";
    return false;
  }
  auto job = [&](size_t b, size_t e, std::FILE* f) {
    auto s = std::make_unique<Searcher>();
    for (size_t p = b; p < e; p++) {
      if (!unpack_position(positions[p], *s)) return false;
      const int32_t v = white_view(*s, quiescence_score(*s));
      if (!write_all(f, &v, 4)) return false;
    }
    return true;
  };
  std::vector<std::string> files;
  // A failure does not return at once: the files are removed first, as rmdir deletes only an empty
  // folder.
  const bool ok = run_workers(positions.size(), workers, tmp, "quiescence", job, files, error);
  out.clear();
  out.reserve(positions.size());
  for (const std::string& file : files) {
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
      int32_t v;
      while (read_all(f, &v, 4)) out.push_back(float(v));
      std::fclose(f);
    }
    std::remove(file.c_str());
  }
  rmdir(tmp);
  // Checked only when the workers succeeded, so that their own error message is not overwritten.
  if (ok && out.size() != positions.size()) {
    error = "the workers scored " + std::to_string(out.size()) + " of " + std::to_string(positions.size()) + " positions";
    return false;
  }
  return ok;
}

// ---- the optimiser ----

void Adam::step(std::vector<double>& theta, const std::vector<double>& grad) {
  // Sized on the first step; moments restored from a saved state already fit and are kept.
  if (m.size() != theta.size()) m.assign(theta.size(), 0.0), v.assign(theta.size(), 0.0);
  // Counted before the corrections, which would divide by zero at t = 0. On the first step c1 is
  // 0.1 and c2 is 0.001, which cancel the factors in m and v, so each weight with a gradient well
  // above epsilon moves by about rate, whatever the gradient's size.
  t++;
  const double c1 = 1 - std::pow(beta1, double(t)), c2 = 1 - std::pow(beta2, double(t));
  for (size_t i = 0; i < theta.size(); i++) {
    m[i] = beta1 * m[i] + (1 - beta1) * grad[i];
    v[i] = beta2 * v[i] + (1 - beta2) * grad[i] * grad[i];
    theta[i] -= rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + epsilon);
  }
}

// ---- the output file ----

std::string personality_with(const std::string& base_text,
                             const std::vector<std::pair<std::string, int>>& values) {
  // Marks the values that found a place in the text; the others are appended at the end.
  std::vector<bool> placed(values.size(), false);
  std::string out;
  std::istringstream in(base_text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#' && line[0] != '/') {
      // A line of pairs: each named weight gets its new value.
      std::istringstream words(line);
      std::string word, rebuilt;
      bool changed = false;
      // With mobility_scale at 110, the line "mobility_scale 100 king_safety_scale 90" becomes
      // "mobility_scale 110 king_safety_scale 90". A name that ends its line without a value is
      // not marked as placed.
      while (words >> word) {
        if (!rebuilt.empty()) rebuilt += ' ';
        rebuilt += word;
        for (size_t i = 0; i < values.size(); i++)
          if (word == values[i].first) {
            std::string value;
            if (words >> value) {
              rebuilt += ' ' + std::to_string(values[i].second);
              placed[i] = changed = true;
            }
            break;
          }
      }
      // Rebuilding reduces spacing to single blanks, so lines without a fitted weight keep their
      // original text.
      if (changed) line = rebuilt;
    }
    // The last line gets its newline even if the base text had none, so appended weights start on
    // a line of their own.
    out += line + '\n';
  }
  bool header = false;
  for (size_t i = 0; i < values.size(); i++) {
    if (placed[i]) continue;
    if (!header) out += "# Fitted to game results.\n", header = true;
    out += values[i].first + ' ' + std::to_string(values[i].second) + '\n';
  }
  return out;
}
