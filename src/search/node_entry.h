// Node entry, shared by the main search, the quiescence search and the root
// (declared with the Searcher). Inline: every node runs it, and as calls
// they cost a measurable share of a search.
#pragma once
#include "eval/evaluate.h"
#include "search/hash_table.h"
#include "search/search_params.h"
#include "search/searcher.h"

// What every node starts from: no move picked, made or scored yet.
inline void Searcher::start_node() {
  PlyRecord* n = pstack;
  if (ply > seldepth) seldepth = ply;
  n->gen_stage = 0;
  n->pv_length = ply;
  n->legal_moves = 0;
  n->best_score = -SCORE_INFINITY;
  n->best_move = 0;
  n->quiet_count = 0;
}

inline bool Searcher::node_decided() {
  PlyRecord* n = pstack;
  if (n->alpha > mate_limit(ply)) {  // no mate found below can be near enough
    n->best_score = n->alpha;
    return true;
  }
  if (is_draw()) {  // fifty moves or a repetition
    n->best_score = 0;
    return true;
  }
  if (ply >= MAX_PLY - 1) {
    n->best_score = evaluate_node(EVAL_FULL);
    return true;
  }
  return false;
}

inline int Searcher::probe_node(int draft) {
  PlyRecord* n = pstack;
  const TTProbe p = tt_probe(player, draft, ply, hash_key, n->alpha, n->beta);
  n->hash_result = p.result;
  n->hash_move = p.move && is_pseudo_legal(p.move) ? p.move : 0;
  n->hash_score = p.score;
  n->hash_draft = p.draft;
  n->hash_bound = p.bound;
  n->mate_threat |= p.mate_threat;
  return p.score;
}

inline bool Searcher::table_decides(int hash_score) {
  PlyRecord* n = pstack;
  if (!n->hash_move || n->hash_result < BOUND_EXACT) return false;
  if (n->hash_result == BOUND_EXACT) {
    n->pv[ply] = n->hash_move;
    n->pv_length = ply + 1;
  }
  n->best_score = hash_score;
  n->best_move = n->hash_move;
  return true;
}

inline bool Searcher::bitbase_decides(int draft) {
  PlyRecord* n = pstack;
  int score;
  if (!bitbase_hit(score)) return false;
  n->bound = bound_of(score, n->alpha, n->beta);
  n->best_score = score;
  tt_store(player, draft, ply, hash_key, n->bound, score, 0, 0);
  return true;
}
