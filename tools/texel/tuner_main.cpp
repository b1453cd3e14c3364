// Fits the evaluation's weights to the results of the games their positions
// came from.
//
//   talvern-tuner STATE_FOLDER --data FILE|FOLDER ... [--held-out PERCENT] [-j N]
//                 [--epochs N] [--relinearize N] [--rate X] [--limit N]
//                 [--personality NAME] [--out FILE] [--egbb FOLDER/] [--report N] [--one-sided]
//                 [--weights tables|scales] [--held-limit N] [--l2 X]
//
// First the scaling constant K of sigmoid(K * quiescence score) is fitted on
// the training positions, then every weight together by Adam on a model of
// the evaluation linear in its weights, measured again at the current
// weights every --relinearize epochs. Progress, with the error of the
// held-out positions, goes to standard output and STATE_FOLDER/history.csv;
// STATE_FOLDER/state.txt lets a stopped run go on where it was. At the end the
// quiescence errors before and after, and the personality file --out (the
// base personality with the fitted values). The weights are every entry of
// the evaluation's weight tables, middlegame and endgame apart (--weights
// tables), or the personality's percent scales (--weights scales). Run from
// the repository folder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eval/personality.h"
#include "position_file.h"
#include "selfplay.h"
#include "tuner.h"

namespace {

std::FILE* out = stdout;

struct Options {
  std::string folder;
  std::vector<std::string> data;
  int held_percent = 10;
  int jobs = 1;
  int epochs = 400;
  int relinearize = 100;
  double rate = 1.0;
  long long limit = 0;
  std::string personality = "default";
  std::string output;
  std::string egbb;
  int report = 10;
  bool one_sided = false;
  long long held_limit = 200000;
  // Pull of each weight back to its starting value: keeps a weight that few
  // positions see from following their noise.
  double l2 = 1e-8;
  bool scales = false;  // the personality's scales in place of the tables
};

int usage() {
  std::fprintf(stderr,
               "usage: talvern-tuner STATE_FOLDER --data FILE|FOLDER ... [--held-out PERCENT] [-j N]\n"
               "                     [--epochs N] [--relinearize N] [--rate X] [--limit N]\n"
               "                     [--personality NAME] [--out FILE] [--egbb FOLDER/] [--report N] [--one-sided]\n"
               "                     [--weights tables|scales] [--held-limit N] [--l2 X]\n");
  return 2;
}

// What a run keeps between invocations.
struct State {
  double k = 0;
  long long epoch = 0;
  double train_before = 0, held_before = 0;
  std::vector<std::string> names;
  std::vector<double> theta;
  Adam adam;
  // The weights of the lowest held-out error so far: what the run writes.
  double best_held = 1e9;
  long long best_epoch = 0;
  std::vector<double> best_theta;
};

bool save_state(const std::string& path, const State& s) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "tuner-state 1\nk %.17g\nepoch %lld\nbefore %.17g %.17g\nadam %lld %.17g\nbest %.17g %lld\n", s.k,
               s.epoch, s.train_before, s.held_before, s.adam.t, s.adam.rate, s.best_held, s.best_epoch);
  for (size_t i = 0; i < s.theta.size(); i++)
    std::fprintf(f, "weight %s %.17g %.17g %.17g %.17g\n", s.names[i].c_str(), s.theta[i],
                 i < s.adam.m.size() ? s.adam.m[i] : 0.0, i < s.adam.v.size() ? s.adam.v[i] : 0.0,
                 i < s.best_theta.size() ? s.best_theta[i] : s.theta[i]);
  const bool ok = std::fclose(f) == 0;
  return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Reads a state written for the same weights; false with a message.
bool load_state(const std::string& path, const TunableWeights& w, State& s, std::string& error) {
  std::ifstream in(path);
  std::string line, word;
  if (!std::getline(in, line) || line != "tuner-state 1") {
    error = path + ": not a tuner state";
    return false;
  }
  s.theta.assign(size_t(w.count()), 0.0);
  s.adam.m.assign(size_t(w.count()), 0.0);
  s.adam.v.assign(size_t(w.count()), 0.0);
  s.best_theta.assign(size_t(w.count()), 0.0);
  std::vector<bool> seen(size_t(w.count()), false);
  while (std::getline(in, line)) {
    std::istringstream l(line);
    l >> word;
    if (word == "k") l >> s.k;
    else if (word == "epoch") l >> s.epoch;
    else if (word == "before") l >> s.train_before >> s.held_before;
    else if (word == "adam") l >> s.adam.t >> s.adam.rate;
    else if (word == "best") l >> s.best_held >> s.best_epoch;
    else if (word == "weight") {
      std::string name;
      double theta, m, v, best;
      l >> name >> theta >> m >> v >> best;
      int i = 0;
      while (i < w.count() && w.name(i) != name) i++;
      if (i == w.count()) {
        error = path + ": weight " + name + " is not one being fitted";
        return false;
      }
      s.theta[size_t(i)] = theta, s.adam.m[size_t(i)] = m, s.adam.v[size_t(i)] = v, s.best_theta[size_t(i)] = best;
      seen[size_t(i)] = true;
    }
  }
  for (int i = 0; i < w.count(); i++)
    if (!seen[size_t(i)]) {
      error = path + ": no value for weight " + w.name(i);
      return false;
    }
  return s.k > 0;
}

bool parse(int argc, char** argv, Options& o) {
  if (argc < 2 || argv[1][0] == '-') return false;
  o.folder = argv[1];
  for (int i = 2; i < argc; i++) {
    const std::string a = argv[i];
    auto next = [&](long long lo, long long hi, long long& v) {
      if (i + 1 >= argc) return false;
      char* end;
      v = std::strtoll(argv[++i], &end, 10);
      return !*end && v >= lo && v <= hi;
    };
    long long v;
    if (a == "--data") {
      while (i + 1 < argc && argv[i + 1][0] != '-') o.data.push_back(argv[++i]);
    } else if (a == "--held-out" && next(1, 50, v)) o.held_percent = int(v);
    else if (a == "-j" && next(1, 256, v)) o.jobs = int(v);
    else if (a == "--epochs" && next(0, 1000000, v)) o.epochs = int(v);
    else if (a == "--relinearize" && next(1, 1000000, v)) o.relinearize = int(v);
    else if (a == "--limit" && next(0, 1LL << 40, v)) o.limit = v;
    else if (a == "--report" && next(1, 1000000, v)) o.report = int(v);
    else if (a == "--held-limit" && next(0, 1LL << 40, v)) o.held_limit = v;
    else if (a == "--l2" && i + 1 < argc) o.l2 = std::atof(argv[++i]);
    else if (a == "--rate" && i + 1 < argc) o.rate = std::atof(argv[++i]);
    else if (a == "--personality" && i + 1 < argc) o.personality = argv[++i];
    else if (a == "--out" && i + 1 < argc) o.output = argv[++i];
    else if (a == "--egbb" && i + 1 < argc) o.egbb = argv[++i];
    else if (a == "--one-sided") o.one_sided = true;
    else if (a == "--weights" && i + 1 < argc && (argv[i + 1] == std::string("tables") || argv[i + 1] == std::string("scales")))
      o.scales = argv[++i] == std::string("scales");
    else return false;
  }
  if (o.output.empty()) o.output = o.folder + "/tuned.per";
  return !o.data.empty() && o.rate > 0;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The weights at the model's values, rounded and kept in range.
void set_weights(TunableWeights& w, const std::vector<double>& theta) {
  for (int i = 0; i < w.count(); i++)
    w.set(i, std::clamp(int(std::lround(theta[size_t(i)])), w.min(i), w.max(i)));
}

std::vector<float> results_of(const std::vector<PackedPosition>& ps) {
  std::vector<float> r;
  r.reserve(ps.size());
  for (const PackedPosition& p : ps) r.push_back(float(result_value(packed_result(p))));
  return r;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "talvern-tuner: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  out = quiet_engine_output();
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  if (!init_search_engine(o.personality, error)) return fail(error);
  if (!o.egbb.empty() && !load_bitbases(o.egbb)) return fail("cannot load the bitbases from " + o.egbb);
  std::error_code ec;
  std::filesystem::create_directories(o.folder, ec);

  std::vector<PackedPosition> all, train, held;
  if (!load_positions(o.data, all, error)) return fail(error);
  for (const PackedPosition& p : all) (held_out(p.game, o.held_percent) ? held : train).push_back(p);
  all = {};
  // A fixed shuffle: a limit then takes positions of every game, and the
  // workers' shares cost alike.
  std::mt19937_64 rng(1);
  std::shuffle(train.begin(), train.end(), rng);
  if (o.limit > 0 && train.size() > size_t(o.limit)) train.resize(size_t(o.limit));
  std::shuffle(held.begin(), held.end(), rng);
  if (o.held_limit > 0 && held.size() > size_t(o.held_limit)) held.resize(size_t(o.held_limit));
  if (train.empty() || held.empty()) return fail("no positions to train on or none held out");
  const std::vector<float> train_results = results_of(train), held_results = results_of(held);
  std::fprintf(out, "positions: %zu training, %zu held out (%d %% of the games); loaded in %.1f s\n", train.size(),
               held.size(), o.held_percent, seconds_since(start));

  std::unique_ptr<TunableWeights> fitted;
  if (o.scales) fitted = std::make_unique<PersonalityWeights>();
  else fitted = std::make_unique<TableWeights>();
  TunableWeights& weights = *fitted;
  const int nw = weights.count();
  std::vector<double> start_values;
  for (int i = 0; i < nw; i++) start_values.push_back(weights.get(i));
  std::fprintf(out, "fitting %d weights (%s)\n", nw, o.scales ? "the personality's scales" : "the weight tables");
  State st;
  const std::string state_path = o.folder + "/state.txt";
  const std::string history_path = o.folder + "/history.csv";
  if (std::filesystem::exists(state_path, ec)) {
    if (!load_state(state_path, weights, st, error)) return fail(error);
    for (int i = 0; i < nw; i++) st.names.push_back(weights.name(i));
    std::fprintf(out, "resumed at epoch %lld, K %.6f\n", st.epoch, st.k);
  } else {
    for (int i = 0; i < nw; i++) st.names.push_back(weights.name(i)), st.theta.push_back(weights.get(i));
    st.adam.rate = o.rate;
    std::vector<float> train_q, held_q;
    if (!quiescence_scores(train, o.jobs, train_q, error) || !quiescence_scores(held, o.jobs, held_q, error))
      return fail(error);
    st.k = fit_k(train_q, train_results, o.jobs);
    st.train_before = score_error(train_q, train_results, st.k, o.jobs);
    st.held_before = score_error(held_q, held_results, st.k, o.jobs);
    std::fprintf(out, "K %.6f (%.1f s)\nbefore: training error %.6f, held-out error %.6f\n", st.k,
                 seconds_since(start), st.train_before, st.held_before);
    std::FILE* h = std::fopen(history_path.c_str(), "w");
    if (h) std::fprintf(h, "epoch,training,held_out\n0,%.8f,%.8f\n", st.train_before, st.held_before), std::fclose(h);
    if (!save_state(state_path, st)) return fail("cannot write " + state_path);
  }

  std::vector<int> steps(static_cast<size_t>(nw));
  LinearSet train_set, held_set;
  std::vector<double> grad, delta(static_cast<size_t>(nw));
  while (st.epoch < o.epochs) {
    // The model again at the rounded weights: the evaluation is linear in
    // them only nearly.
    set_weights(weights, st.theta);
    for (int i = 0; i < nw; i++) steps[size_t(i)] = weight_step(weights.get(i));
    const auto t0 = std::chrono::steady_clock::now();
    if (!measure_linear_set(train, weights, steps, !o.one_sided, o.jobs, o.folder, train_set, error) ||
        !measure_linear_set(held, weights, steps, !o.one_sided, o.jobs, o.folder, held_set, error))
      return fail(error);
    std::vector<double> at(static_cast<size_t>(nw));
    for (int i = 0; i < nw; i++) at[size_t(i)] = weights.get(i);
    // The static evaluation's own error at these weights, where the model
    // left its prediction.
    const std::vector<double> none(static_cast<size_t>(nw), 0.0);
    std::fprintf(out,
                 "model measured at epoch %lld in %.1f s (%.1f coefficients a position); static evaluation's "
                 "error here: training %.6f, held out %.6f\n",
                 st.epoch, seconds_since(t0), double(train_set.coef.size()) / double(train_set.size()),
                 model_error(train_set, none, st.k, o.jobs, nullptr), model_error(held_set, none, st.k, o.jobs, nullptr));
    const long long until = std::min<long long>(o.epochs, (st.epoch / o.relinearize + 1) * o.relinearize);
    while (st.epoch < until) {
      for (int i = 0; i < nw; i++) delta[size_t(i)] = st.theta[size_t(i)] - at[size_t(i)];
      const double train_error = model_error(train_set, delta, st.k, o.jobs, &grad);
      for (int i = 0; i < nw; i++) grad[size_t(i)] += o.l2 * (st.theta[size_t(i)] - start_values[size_t(i)]);
      st.adam.step(st.theta, grad);
      for (int i = 0; i < nw; i++)
        st.theta[size_t(i)] = std::clamp(st.theta[size_t(i)], double(weights.min(i)), double(weights.max(i)));
      st.epoch++;
      if (st.epoch % o.report == 0 || st.epoch == until) {
        for (int i = 0; i < nw; i++) delta[size_t(i)] = st.theta[size_t(i)] - at[size_t(i)];
        const double held_error = model_error(held_set, delta, st.k, o.jobs, nullptr);
        if (held_error < st.best_held) st.best_held = held_error, st.best_epoch = st.epoch, st.best_theta = st.theta;
        std::fprintf(out, "epoch %lld: training %.6f, held out %.6f  (%.0f s)\n", st.epoch, train_error, held_error,
                     seconds_since(start));
        if (std::FILE* h = std::fopen(history_path.c_str(), "a"))
          std::fprintf(h, "%lld,%.8f,%.8f\n", st.epoch, train_error, held_error), std::fclose(h);
        if (!save_state(state_path, st)) return fail("cannot write " + state_path);
      }
    }
  }

  // The result on the engine's own quiescence search, as before, with the
  // weights of the lowest held-out error.
  if (st.best_epoch > 0) {
    std::fprintf(out, "lowest held-out error %.6f at epoch %lld: those weights are the result\n", st.best_held,
                 st.best_epoch);
    st.theta = st.best_theta;
  }
  set_weights(weights, st.theta);
  std::vector<float> train_q, held_q;
  if (!quiescence_scores(train, o.jobs, train_q, error) || !quiescence_scores(held, o.jobs, held_q, error))
    return fail(error);
  const double train_after = score_error(train_q, train_results, st.k, o.jobs);
  const double held_after = score_error(held_q, held_results, st.k, o.jobs);
  std::fprintf(out, "K %.6f\nbefore: training error %.6f, held-out error %.6f\nafter:  training error %.6f, held-out error %.6f\n",
               st.k, st.train_before, st.held_before, train_after, held_after);
  std::ifstream base(personality_folder + o.personality + ".per");
  std::stringstream text;
  text << base.rdbuf();
  std::ofstream file(o.output);
  if (o.scales) {
    std::vector<std::pair<std::string, int>> values;
    for (int i = 0; i < nw; i++) {
      values.emplace_back(weights.name(i), weights.get(i));
      std::fprintf(out, "  %-24s %d\n", weights.name(i).c_str(), weights.get(i));
    }
    file << personality_with(text.str(), values);
  } else {
    // Later tables win over any the base gave.
    const std::string tables = static_cast<TableWeights&>(weights).text();
    file << text.str() << "# Evaluation weights fitted to game results.\n" << tables;
    std::fprintf(out, "%s", tables.c_str());
  }
  if (!file) return fail("cannot write " + o.output);
  std::fprintf(out, "wrote %s (%.0f s)\n", o.output.c_str(), seconds_since(start));
  return 0;
}
