// The records of the search stack: one per ply, in two parts so that the
// part a joining thread copies at a split point is written out.
#pragma once
#include <cstdint>

#include "board/types.h"
#include "eval/evaluate.h"
#include "search/search_params.h"

// The part of a node's record that a thread joining a split point copies
// from the master for every ply from the root to the split node: what the
// nodes above are doing (their windows, states, moves in progress) and what
// the search below reads from them (killers two plies up, the last
// evaluation). Anything added here is copied; anything the joining thread
// rebuilds for itself belongs in PlyRecord below.
struct PlyShared {
  Move current_move;   // move being searched
  int32_t count;       // entries in moves (picker)
  int32_t best_score;  // best score so far; the node's result when it returns
  Move best_move;      // move of best_score, 0 when none
  Move hash_move;      // from the hash table or internal deepening
  int32_t extended;    // 1: the parent extended the move leading here
  int32_t reduction;   // eighths of a ply the parent took off the move leading here
  int32_t hash_result;  // result of this node's hash probe (PROBE_* or BOUND_*)
  int32_t mate_threat;  // 1: the side to move is threatened with mate
  int32_t alpha, beta;  // the window
  int32_t node_type;       // PV_NODE, CUT_NODE or ALL_NODE
  int32_t next_node_type;  // node type given to the first child
  int32_t saved_alpha, saved_beta;  // the window kept during internal deepening
  int32_t pass_depth;    // depth taken off for the shallower pass (deepening or verification)
  int32_t pass_kind;     // what the shallower pass is for (PassKind)
  int32_t hash_score, hash_draft, hash_bound;  // the table's entry, when one was found (hash_bound 0 if not)
  Move excluded;         // the move a singular pass leaves out, 0 otherwise
  Move singular;         // the move found singular here, extended by a ply
  int32_t depth;         // remaining depth in eighths of a ply
  int32_t bound;         // BOUND_UPPER, BOUND_EXACT or BOUND_LOWER so far
  SearchState search_state;  // what the node does next
  Move killer[2];        // quiet moves that cut off at this ply, newest first
  EvalResult eval;       // the last evaluation at this ply
  int32_t static_eval;   // the node's own static score, NO_STATIC_EVAL when not taken
};

// One node of the search stack: the shared part above and what stays with
// the thread that searches the node.
struct PlyRecord : PlyShared {
  Move moves[MAX_MOVES];       // move list of the picker
  int32_t scores[MAX_MOVES];   // ordering scores, one per move
  Move pv[MAX_PLY];            // principal variation below this node, entries ply .. pv_length - 1
  int32_t pv_length;           // end index of pv
  int32_t current;             // picker: next entry of moves to hand out
  int32_t gen_stage;           // picker: next stage to run (STAGE_* in search/move_picker.h)
  int32_t sort_mode;           // picker: how the batch goes out (SortMode in search/move_picker.h)
  int32_t bad_start, bad_end;  // picker: losing captures set aside, -1 when none
  int32_t legal_moves;         // legal moves made at this node so far
  int32_t check_budget;        // quiescence: eighths of a ply for which quiet checks are tried
  int32_t after_null;          // quiescence: 1 when hanging directly below a null move
  Move counter;                // picker: the counter-move tried after the killers, 0 when none
  int32_t quiet_count;         // quiet moves searched here so far, the first MAX_QUIETS of them in quiets
  Move quiets[MAX_QUIETS];
};

// Sets a child's window, node type and the state it is entered in.
inline void set_child(PlyRecord& c, int alpha, int beta, int node_type,
                      SearchState state = STATE_NULL) {
  c.alpha = alpha;
  c.beta = beta;
  c.node_type = node_type;
  c.search_state = state;
}

// The principal variation of `to` from index `first` on becomes that of
// `from`: how every node takes a line over, from a child or from a worker.
inline void copy_pv(PlyRecord& to, const PlyRecord& from, int first) {
  for (int j = first; j < from.pv_length; j++) to.pv[j] = from.pv[j];
  to.pv_length = from.pv_length;
}
// A node at `ply` whose best move m leads to the child's line.
inline void set_pv(PlyRecord& node, int ply, Move m, const PlyRecord& child) {
  node.pv[ply] = m;
  copy_pv(node, child, ply + 1);
}

// After a child of `node` has returned a = its negated score: whether it is
// searched again, with the full window, because a null-window search landed
// inside the window or a reduced move failed high (which also gets its plies
// back). Sets the child up for that search; `scouted` tells whether the
// window was a null one.
inline bool research_child(const PlyRecord& node, PlyRecord& child, int a, bool scouted) {
  const bool inside = scouted && a > node.alpha && a < node.beta;
  const bool reduced_fail_high = !inside && child.reduction != 0 && a >= node.beta;
  if (!inside && !reduced_fail_high) return false;
  if (reduced_fail_high) {
    child.depth += child.reduction;
    child.reduction = 0;
  }
  set_child(child, -node.beta, -node.alpha, node.next_node_type);
  return true;
}
