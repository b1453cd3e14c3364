// Fitting the evaluation's weights to game results: the error of
// sigmoid(K * score) against the result over labelled positions, the scaling
// constant K, and a gradient method on a model of the evaluation that is
// linear in its weights, its coefficients measured on the engine's own
// evaluation by finite differences.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "eval/eval_weights.h"
#include "position_file.h"

// The weights being fitted, read and set by index. A set takes effect for
// every evaluation after it in this process.
class TunableWeights {
 public:
  virtual ~TunableWeights() = default;
  virtual int count() const = 0;
  virtual std::string name(int i) const = 0;
  virtual int get(int i) const = 0;
  virtual void set(int i, int value) = 0;
  virtual int min(int i) const = 0;
  virtual int max(int i) const = 0;
  // True for a weight that a set-up position keeps a sum of (the piece-square
  // score): the position must be set up again after it changes.
  virtual bool set_up_again(int i) const {
    (void)i;
    return false;
  }
};

// The evaluation's weights of the personality record: the exchange bonus and
// the scales of the evaluation terms, each the same in all three phases.
class PersonalityWeights : public TunableWeights {
 public:
  PersonalityWeights();
  int count() const override { return int(params_.size()); }
  std::string name(int i) const override;
  int get(int i) const override;
  void set(int i, int value) override;
  int min(int i) const override;
  int max(int i) const override;

 private:
  std::vector<int> params_;  // rows of PERSONALITY_PARAMS
};

// Every entry of the evaluation's weight tables, middlegame and endgame
// values apart, as the tuner sees them: set by index into a set of weights
// that is installed for the evaluation at once.
class TableWeights : public TunableWeights {
 public:
  TableWeights();
  int count() const override;
  std::string name(int i) const override;
  int get(int i) const override;
  void set(int i, int value) override;
  int min(int i) const override { return min_[size_t(i)]; }
  int max(int i) const override { return max_[size_t(i)]; }
  // Piece values and square tables are summed by the position itself.
  bool set_up_again(int i) const override { return running_sum_[size_t(i)]; }
  // The personality file lines of the tables that differ from the engine's own.
  std::string text() const;

 private:
  WeightSet set_;
  std::vector<int> min_, max_;
  std::vector<bool> running_sum_;
};

// sigmoid(K * score): the expected result, White's view, for a score in
// centipawns from White's view.
double expected_result(double k, double score);
inline double result_value(uint8_t r) { return r == RESULT_WHITE ? 1.0 : r == RESULT_BLACK ? 0.0 : 0.5; }

// Mean squared error of scores (White's view) against results.
double score_error(const std::vector<float>& scores, const std::vector<float>& results, double k, int threads);

// The K that minimises score_error, searched in (0, 0.1].
double fit_k(const std::vector<float>& scores, const std::vector<float>& results, int threads);

// One set of positions as the model sees them: the evaluation at the weights
// where it was measured (base, White's view), each weight's coefficient
// (change of the score per unit of the weight, sparse, by position) and the
// result.
struct LinearSet {
  std::vector<float> base, result;
  std::vector<uint32_t> begin;  // coefficients of position p: begin[p] .. begin[p + 1]
  std::vector<uint16_t> weight;
  std::vector<float> coef;
  size_t size() const { return base.size(); }
};

// The model's score of position p with the weights moved by delta from
// where the set was measured.
inline double model_score(const LinearSet& s, size_t p, const double* delta) {
  double v = s.base[p];
  for (uint32_t k = s.begin[p]; k < s.begin[p + 1]; k++) v += s.coef[k] * delta[s.weight[k]];
  return v;
}

// The model's mean squared error and, when grad is given, its gradient by
// weight (grad has one entry per weight).
double model_error(const LinearSet& s, const std::vector<double>& delta, double k, int threads,
                   std::vector<double>* grad);

// Measures a set at the weights as they are now: the static evaluation of
// every position (White's view) and, for each weight, the coefficient
// (eval(w + h) - eval(w - h)) / 2h with h = steps[i], or (eval(w + h) -
// eval(w)) / h when not central (half the evaluations, for many weights);
// where the weight's range cuts a step short, by the step it got.
// Runs in `workers` processes, which share nothing but their output (the
// weights are process-wide). tmp names a folder for the workers' files.
bool measure_linear_set(const std::vector<PackedPosition>& positions, TunableWeights& w,
                        const std::vector<int>& steps, bool central, int workers, const std::string& tmp,
                        LinearSet& out, std::string& error);

// The quiescence score (White's view) of every position at the weights as
// they are now, in `workers` processes.
bool quiescence_scores(const std::vector<PackedPosition>& positions, int workers, std::vector<float>& out,
                       std::string& error);

// The finite-difference step of a weight: a quarter of its size, at least
// 16. The evaluation is linear in nearly every weight, but it rounds: blended
// by the material left, a small step would often change nothing at all.
int weight_step(int value);

// A held-out position: its game falls into the held-out share (percent)
// under a hash of the game number, so a game's positions stay together.
bool held_out(uint32_t game, int percent);

// Adam on the model: one full-batch step.
struct Adam {
  double rate = 1.0, beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
  std::vector<double> m, v;
  long long t = 0;
  void step(std::vector<double>& theta, const std::vector<double>& grad);
};

// The personality file base_text with every weight given in `values`
// (name, value) set: a line naming it gets the new value, the others are
// appended after the text.
std::string personality_with(const std::string& base_text,
                             const std::vector<std::pair<std::string, int>>& values);
