// Search tunables in one place. Depths are in eighths of a ply (DEPTH_UNIT),
// scores in centipawns, times in milliseconds.
#pragma once
#include <cstdint>

#include "board/types.h"

// Node states of the explicit search stack, as stored in search_state (the
// transitions are listed at the top of search/search.cpp). The move loop has
// two states, by the window of the child in progress, and the
// internal-deepening pass has a pair of its own.
enum SearchState : int32_t {
  STATE_SCOUT = 1,      // move loop: the child being searched has a null window
  STATE_FULL = 2,       // move loop: the child being searched has the full window
  STATE_IID = 4,        // the internal-deepening stage, before the move loop
  STATE_IID_SCOUT = 5,  // the move loop of the internal-deepening pass, null window
  STATE_IID_FULL = 6,   // and full window
  STATE_NULL = 8,       // entered first: null move, then internal deepening
};

constexpr bool in_iid_pass(SearchState state) {
  return state == STATE_IID_SCOUT || state == STATE_IID_FULL;
}
constexpr bool scouting(SearchState state) { return state == STATE_SCOUT || state == STATE_IID_SCOUT; }
// The move-loop state for a child with the full window or a null window,
// in the pass that `state` is in.
constexpr SearchState loop_state(SearchState state, bool full_window) {
  if (in_iid_pass(state)) return full_window ? STATE_IID_FULL : STATE_IID_SCOUT;
  return full_window ? STATE_FULL : STATE_SCOUT;
}

// Input poll (the soft stop rule is SOFT_STOP_PERCENT in search/search_limits.h).
inline constexpr uint64_t POLL_INTERVAL = 25000;  // nodes between two input polls
inline constexpr uint64_t POLL_CHECK_STEP = 256;  // with helpers: own nodes between two looks at the total
inline constexpr uint64_t QS_POLL_STEP = 256;     // own quiescence nodes between two poll tests (a power of two)
static_assert((QS_POLL_STEP & (QS_POLL_STEP - 1)) == 0);

// Null move: its child is searched at depth - 32, three plies below a normal
// child; its cutoffs are stored only from nodes deeper than four plies.
inline constexpr int NULL_MOVE_DEPTH = 4 * DEPTH_UNIT;
inline constexpr int NULL_MOVE_STORE_DEPTH = 4 * DEPTH_UNIT;

// Internal deepening: nodes deeper than two plies without a hash move first
// search two plies shallower to find a move to try first.
inline constexpr int IID_MIN_DEPTH = 2 * DEPTH_UNIT;
inline constexpr int IID_REDUCTION = 2 * DEPTH_UNIT;

// A move is extended by one ply at most, whatever extensions add up to.
inline constexpr int MAX_EXTENSION = DEPTH_UNIT;

// Late-move reductions. First: quiet moves after this many moves at PV and
// other nodes. Second: at non-PV nodes deeper than three plies, late moves,
// always after LMR_LATE_ALWAYS moves, else when the static score is below alpha.
inline constexpr int LMR_PV_MOVES = 7;
inline constexpr int LMR_OTHER_MOVES = 3;
inline constexpr int LMR_LATE_MIN_DEPTH = 3 * DEPTH_UNIT;
inline constexpr int LMR_LATE_MOVES = 7;
inline constexpr int LMR_LATE_ALWAYS = 14;

// Futility pruning applies to children whose depth is one ply or less
// (unless a personality lets it reach further).
inline constexpr int FUTILITY_MAX_DEPTH = DEPTH_UNIT;

// The rules a personality switches on. A node's static score, when the
// rules need one; none in check.
inline constexpr int NO_STATIC_EVAL = -SCORE_INFINITY;
// Shallow-depth pruning (late moves, reverse futility, exchange losses)
// applies up to these depths in plies.
inline constexpr int LMP_MAX_PLIES = 7;
inline constexpr int RFP_MAX_PLIES = 7;
inline constexpr int SEE_PRUNE_MAX_PLIES = 8;
// The null move reduces by a third of the depth more, and by a ply for
// every NULL_EVAL_STEP the static score lies above beta, three at most.
inline constexpr int NULL_EVAL_STEP = 200;
inline constexpr int NULL_EVAL_MAX = 3 * DEPTH_UNIT;
// The shallower passes a node may make before its own move loop: internal
// deepening for a first move, the verification of a null-move cutoff, and
// the search without the hash move that finds it singular.
enum PassKind : int32_t { PASS_IID = 0, PASS_VERIFY = 1, PASS_SINGULAR = 2 };
// A hash move is singular when every other move, searched at half the
// depth, stays this many centipawns per ply of depth below its score; the
// table's entry must be a lower bound at most this many plies shallower.
inline constexpr int SINGULAR_MARGIN = 2;
inline constexpr int SINGULAR_DRAFT_SLACK = 3;

// Quiet moves remembered at a node for the history malus.
inline constexpr int MAX_QUIETS = 64;

// Men on the board at or below which pruning tricks are off (bitbase range).
inline constexpr int FEW_MEN = 5;

// Quiescence: quiet checks at the first quiescence ply; evasions with one or
// two replies buy two or one more plies of checks; a king under heavy attack
// buys checks at a node whose budget was used up, while alpha is modest.
inline constexpr int QS_CHECK_BUDGET = DEPTH_UNIT;
inline constexpr int QS_SINGLE_REPLY_BONUS = 2 * DEPTH_UNIT;
inline constexpr int QS_DOUBLE_REPLY_BONUS = DEPTH_UNIT;
inline constexpr int QS_KING_ATTACK_ALPHA = 300;

// Mate scores step by 100 per ply (mated_score in board/types.h).
inline constexpr int MATE_PLY_STEP = 100;
// Best score possible at a ply (mating at the next move).
constexpr int mate_limit(int ply) { return MATE_SCORE - MATE_PLY_STEP * ply; }
// A score beyond MATE_BOUND is a mate at a known distance when it lies on the
// 100-per-ply steps of the mate scores; a bitbase win whose distance the
// library no longer counts exactly lies between them.
constexpr bool is_exact_mate(int score) {
  const int a = score < 0 ? -score : score;
  return a > MATE_BOUND && (MATE_SCORE - a) % MATE_PLY_STEP == 0;
}
// Moves to the mate of an exact mate score (at least 1), for the side that
// mates or is mated alike.
constexpr int mate_in_moves(int score) {
  const int a = score < 0 ? -score : score;
  const int ply = (MATE_SCORE - MATE_PLY_STEP - a) / MATE_PLY_STEP;
  return ((ply < 1 ? 1 : ply) + 1) / 2;
}

// Aspiration windows and root bookkeeping.
inline constexpr int ASPIRATION_FIRST = 200;  // around the first quiescence score and after a fail
inline constexpr int ASPIRATION_NARROW = 50;  // after an iteration that ended inside its window
inline constexpr int ROOT_WINNING_SCORE = 2000;  // beyond this the score is never in doubt
inline constexpr int ROOT_DOUBT_DROP = 25;       // a drop this large from the last search is doubtful
inline constexpr int EASY_MOVE_MARGIN = 175;     // first root move this far ahead: easy move
inline constexpr int EASY_MOVE_DROP = 60;        // the easy move is dropped when its score falls this far
inline constexpr int EASY_MOVE_DIVISOR = 4;
inline constexpr int32_t ROOT_BEST_SCORE = 2147483647;  // sort key of the best root move

// A thinking line shows at most this many moves.
inline constexpr int PV_PRINT_MAX = 65;

// Split points: at nodes with more than three plies left. Below that a node
// with pruning of late moves has few moves left to share, and its split
// point ends almost as soon as it is set up: at eight threads the strong
// rules made 72,000 split points a search at depth 16 and the threads spent
// a third of their time in the split and idle loops. Three plies halved the
// split points and took a tenth off the time to depth, the default rules
// unchanged.
inline constexpr int SPLIT_MIN_DEPTH = 3 * DEPTH_UNIT;
