// Shared set-up of the evaluation tests: a known personality in all three
// phase records, small cleared caches, positions from FEN.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "board/position.h"
#include "eval/eval_cache.h"
#include "eval/eval_internal.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

// The shipped default personality; a test that needs another value says so.
inline PersonalityParams test_params() { return built_in_personality(); }

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_params(test_params());
    eval_hash_resize(1 << 12);
    pawn_hash_resize(1 << 12);
    eval_cache_clear();
  }
  static void set_params(const PersonalityParams& p) {
    for (auto& record : personality_params) record = p;
  }
  // A fresh position, scratch and result; the steps called one by one read
  // the first phase record.
  Position& pos(const char* fen) {
    s = std::make_unique<Position>();
    EXPECT_TRUE(s->set_fen(fen)) << fen;
    x = EvalScratch{};
    x.eval_params = &personality_params[0];
    x.weights = &default_weights();
    r = EvalResult{};
    return *s;
  }
  // Full evaluation from a cold cache.
  int eval_cold(const char* fen, int mode = EVAL_FULL) {
    eval_cache_clear();
    return evaluate(pos(fen), r, mode);
  }
  std::unique_ptr<Position> s;
  EvalScratch x;  // for the steps called one by one
  EvalResult r;   // what evaluate leaves
};

inline Square sq(const char* t) { return make_square(t[1] - '1', t[0] - 'a'); }
