// Staged move picking: ordering scores, picker stages, killers and the
// history table.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>

#include "search/searcher.h"

// Stages of the main picker. gen_stage holds the number of the next stage to
// run, so while a stage's moves are handed out it holds that stage's number
// plus one. In check one batch of evasions replaces all stages, and the stage
// then says so: once the picker has run, the node need not ask the board.
enum PickerStage : int {
  STAGE_START = 0,
  STAGE_HASH_MOVE = 1,
  STAGE_CAPTURES = 2,  // winning and even captures, best exchange first
  STAGE_KILLERS = 3,
  STAGE_NONCAPTURES = 4,
  STAGE_LOSING_CAPTURES = 5,
  STAGE_DONE = 6,
  STAGE_EVASIONS = 7,  // in check: the one batch handed out, nothing after it
};

// Stages of the quiescence picker, numbered like the main picker's so that
// a record read in either reads the same: it starts at the captures.
enum QPickerStage : int {
  QSTAGE_START = 0,
  QSTAGE_CAPTURES = 2,  // captures that do not lose material
  QSTAGE_CHECKS = 3,    // quiet checks, while the check budget lasts
  QSTAGE_END = 4,       // both stages run
  QSTAGE_EVASIONS = 7,  // in check: every evasion handed out in one batch
};

// How a batch goes out (PlyRecord::sort_mode). The capture stage of the
// main picker starts in SORT_SELECT, valuing only what may go out first,
// and after its first capture turns to SORT_CAPTURES_REST.
enum SortMode : int32_t {
  SORT_IN_ORDER = 0,       // list order, already ordered
  SORT_SELECT = 1,         // the best remaining entry at each pick
  SORT_CAPTURES_REST = 2,  // capture stage: the rest valued and ordered at once
};

// Whether the moves going out are those of `stage`: gen_stage names the next
// stage to run, so while a stage's moves are handed out it holds the number
// of the stage after it. The one place that reads the field that way.
constexpr bool handing_out(int gen_stage, int stage) { return gen_stage == stage + 1; }

// True while the main picker hands out its non-capture stage: the moves the
// search may reduce.
inline bool picking_noncaptures(const PlyRecord& record) {
  return handing_out(record.gen_stage, STAGE_NONCAPTURES);
}

// Ordering scores.
inline constexpr int32_t SKIP_MARKER = INT_MIN + 1;  // never handed out
inline constexpr int32_t HASH_MOVE_SCORE = 10000;
inline constexpr int32_t KILLER_SCORES[4] = {2000, 1500, 1000, 500};  // k0, k0 two up, k1, k1 two up
inline constexpr int32_t EVASION_KILLER_SCORES[4] = {90, 85, 80, 75};
inline constexpr int32_t LOSING_EVASION_OFFSET = 1073741823;  // losing captures sink below killers
inline constexpr int32_t NONCAPTURE_BASE = 256;
inline constexpr int32_t QUIET_EVASION_BASE = INT_MIN + 257;  // below every capture

// What the quiet moves did in this search so far: one set per search thread,
// so that the words written at every cutoff and at every quiet move tried
// stay in the cache of the core that writes them. The main thread's set is
// main_history_tables (history_table and the rest below); a helper's is made
// with its thread slot. Only the owning thread reads or writes a set, so its
// words are plain. A helper at a split point orders and reduces by its own
// set, which holds what it learnt at the split points of this search.
inline constexpr int PIECE_TO = 16 * 64;
// Whole cache lines, so that no other thread's words share one with a set.
struct alignas(64) HistoryTables {
  // Per-side counters of cutoffs by quiet moves, indexed by from64 + 64 * to64.
  int32_t history[2][4096];
  // The quiet reply that last refuted a move, by the moving man and its
  // to-square.
  Move counter_moves[16][64];
  // Continuation history: counters of a quiet move (its man and to-square)
  // after a given move one or two plies before (that move's man and
  // to-square), kept within history_max like the history.
  int16_t cont[PIECE_TO][PIECE_TO];
  // Set by the first cutoff after a clear: until then every counter is zero
  // and the quiet moves need no look-up.
  bool in_use;
  // Whether the continuation counters may have been written since the last
  // clear: a search without the rule pays nothing to clear them.
  bool cont_used;
  // The clear_history call this set was last cleared for.
  uint32_t cleared_for;
};
extern HistoryTables main_history_tables;
inline thread_local HistoryTables* own_history = &main_history_tables;

// The main thread's set by the names the search has always used.
inline auto& history_table = main_history_tables.history;
inline auto& counter_moves = main_history_tables.counter_moves;
inline auto& cont_table = main_history_tables.cont;
inline bool& history_in_use = main_history_tables.in_use;

constexpr int history_index(Move move) {
  return sq64(move_from(move)) + 64 * sq64(move_to(move));
}
inline int32_t history_of(int side, Move move) { return own_history->history[side][history_index(move)]; }
// Zeroes the main thread's set at once and every helper's before that helper
// next uses it (catch_up_history).
void clear_history();
// Called by a helper thread before it works at a split point: its set
// cleared if a clear_history came since it was last cleared.
void catch_up_history();

constexpr int piece_to(Move m) { return move_piece(m) * 64 + sq64(move_to(m)); }
inline constexpr int32_t COUNTER_MOVE_SCORE = 400;  // after the four killers

// A quiet move about to be searched at node n, remembered for the history
// malus should a later move cut off.
inline void note_quiet(PlyRecord& n, Move m) {
  if (!is_capture_or_promotion(m) && n.quiet_count < MAX_QUIETS) n.quiets[n.quiet_count++] = m;
}

// Most calls hand out the next entry of a batch already in order: that
// path stays small enough to inline, and everything else (selection, a new
// stage) goes through the full picker.
inline Move Searcher::next_move() {
  PlyRecord* r = pstack;
  if (r->gen_stage != STAGE_START && r->current < r->count && r->sort_mode == SORT_IN_ORDER &&
      r->scores[r->current] != SKIP_MARKER)
    return r->current_move = r->moves[r->current++];
  return next_move_staged();
}

// The one ordering step: swaps the best entry of pos .. count - 1 of the
// record's list (the earliest among equal scores) into pos.
void select_best(PlyRecord& r, int pos);

