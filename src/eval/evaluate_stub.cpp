// Placeholder until the evaluation lands: material and piece-square sums only.
#include "eval/evaluate.h"

#include "board/searcher.h"

int evaluate(Searcher& s, int) {
  int score = s.pcsq_score[0] - s.pcsq_score[1];
  return s.player == WHITE ? score : -score;
}
