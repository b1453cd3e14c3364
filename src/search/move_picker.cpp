// The staged move pickers of the main and the quiescence search. Stages are
// generated lazily so that a cutoff by the hash move or a good capture never
// pays for the non-captures; each move is picked by one selection pass instead
// of sorting the whole list.
#include "search/move_picker.h"

#include <algorithm>
#include <type_traits>

#include "eval/personality.h"
#include "search/search_run.h"
#include "search/search_stats.h"

HistoryTables main_history_tables;
namespace {
// Counts the calls of clear_history: a helper's set is behind while its
// cleared_for differs. Written between searches, read by helpers as they
// start work; relaxed, since the state change that sends a helper to work
// orders it. A line of its own: the main thread writes its tables at every
// cutoff.
alignas(64) std::atomic<uint32_t> history_clears{0};

void clear_tables(HistoryTables& t) {
  std::fill(&t.history[0][0], &t.history[0][0] + 2 * 4096, 0);
  std::fill(&t.counter_moves[0][0], &t.counter_moves[0][0] + 16 * 64, Move(0));
  if (t.cont_used) {
    std::fill(&t.cont[0][0], &t.cont[0][0] + PIECE_TO * PIECE_TO, int16_t(0));
    t.cont_used = false;
  }
  t.in_use = false;
}
}  // namespace

void clear_history() {
  const uint32_t clears = history_clears.load(std::memory_order_relaxed) + 1;
  history_clears.store(clears, std::memory_order_relaxed);
  clear_tables(main_history_tables);
  main_history_tables.cleared_for = clears;
}

void catch_up_history() {
  HistoryTables& t = *own_history;
  const uint32_t clears = history_clears.load(std::memory_order_relaxed);
  if (t.cleared_for == clears) return;
  clear_tables(t);
  t.cleared_for = clears;
}

void select_best(PlyRecord& r, int pos) {
  int best = pos;
  for (int i = pos + 1; i < r.count; i++)
    if (r.scores[i] > r.scores[best]) best = i;
  if (best != pos) {
    std::swap(r.moves[best], r.moves[pos]);
    std::swap(r.scores[best], r.scores[pos]);
  }
}

namespace {

// History scores saturate instead of overflowing; quiet evasions stay below
// every losing capture whatever the counters say.
constexpr int64_t HISTORY_SCORE_CAP = int64_t(1) << 29;

int32_t noncapture_score(int32_t history, int index) {
  int64_t s = std::min<int64_t>(64 * int64_t(history), HISTORY_SCORE_CAP);
  return int32_t(s - index + NONCAPTURE_BASE);
}

int32_t quiet_evasion_score(int32_t history, int index) {
  int64_t s = std::clamp<int64_t>(64 * int64_t(history), 0, HISTORY_SCORE_CAP);
  return int32_t(s - index + QUIET_EVASION_BASE);
}

// Hands out the next entry of the batch, or 0 when the batch is spent.
Move hand_out(PlyRecord& r) {
  if (r.current >= r.count) return 0;
  if (r.sort_mode != SORT_IN_ORDER) select_best(r, r.current);
  if (r.scores[r.current] == SKIP_MARKER) {  // only skipped moves remain
    r.current = r.count;
    return 0;
  }
  r.current_move = r.moves[r.current++];
  return r.current_move;
}

// The quiescence search plays only captures that do not lose material, best
// exchange first, and often stops after the first. So a capture's exchange
// value is worked out only once it could be the next one handed out: until
// then the captured man's value bounds it from above, stored as -1 - bound
// (known values are never negative here). A capture found to lose leaves
// the list as if it had never been generated, so the rest go out in the
// order a full evaluation up front would give.
constexpr int32_t unknown_value(int bound) { return -1 - bound; }
constexpr int32_t value_or_bound(int32_t score) { return score >= 0 ? score : -1 - score; }

void drop_entry(PlyRecord& r, int i) {
  for (int j = i + 1; j < r.count; j++) {
    r.moves[j - 1] = r.moves[j];
    r.scores[j - 1] = r.scores[j];
  }
  r.count--;
}

// The capturer is the most the exchange can lose, so a capture of a man
// worth at least its capturer never loses (a king's capture may).
int capture_floor(const Searcher& s, Move m) {
  const int mover = move_piece(m);
  return piece_kind[mover] == KING ? -1 : s.see_bound(m) - 100 * piece_value[mover];
}

Move hand_out_capture(const Searcher& s, PlyRecord& r) {
  for (;;) {
    if (r.current >= r.count) return 0;
    // The earliest of the highest keys, and the highest keys before and
    // after it (keys are never negative).
    int best = r.current;
    int32_t best_key = value_or_bound(r.scores[best]);
    int32_t before = -1, after = -1;
    for (int i = r.current + 1; i < r.count; i++) {
      const int32_t key = value_or_bound(r.scores[i]);
      if (key > best_key) {
        before = best_key;
        after = -1;
        best_key = key;
        best = i;
      } else if (key > after) {
        after = key;
      }
    }
    // An open best goes out once its value, or the least it can be, still
    // outranks the rest; a capture that cannot lose needs no value at all.
    if (r.scores[best] < 0) {
      const int floor = capture_floor(s, r.moves[best]);
      if (floor < 0 || floor <= before || floor < after) {
        const int value = s.see(r.moves[best]);
        if (value < 0) {
          drop_entry(r, best);
          continue;
        }
        r.scores[best] = value;
        if (value <= before || value < after) continue;
      }
    }
    // The first entry, which the selection swaps away, must be known unless
    // it cannot be dropped later; it stays below the best either way.
    if (best != r.current && r.scores[r.current] < 0 && capture_floor(s, r.moves[r.current]) < 0) {
      const int value = s.see(r.moves[r.current]);
      if (value < 0) {
        drop_entry(r, r.current);
        continue;
      }
      r.scores[r.current] = value;
    }
    if (best != r.current) {
      std::swap(r.moves[best], r.moves[r.current]);
      std::swap(r.scores[best], r.scores[r.current]);
    }
    r.current_move = r.moves[r.current++];
    return r.current_move;
  }
}

// Quiet checks go out in generation order, each once its checking man is
// known not to hang.
Move hand_out_check(const Searcher& s, PlyRecord& r) {
  while (r.current < r.count) {
    if (s.see(r.moves[r.current]) != 0) {
      drop_entry(r, r.current);
      continue;
    }
    r.current_move = r.moves[r.current++];
    return r.current_move;
  }
  return 0;
}

// The losing captures from pos on wait for the last stage, in place.
void set_aside_losing(PlyRecord& r, int pos) {
  r.bad_start = pos;
  r.bad_end = r.count;
  r.count = pos;
}

// The main search's first capture goes out the same way: often it cuts off
// and the rest never need a value. An unknown value is kept as its bound
// lifted above every exchange value (which may be negative here), and the
// pick is the very selection step a full evaluation up front would take,
// swap included. A node that wants a second capture mostly wants them all
// (perft always), so then every value is worked out and the rest ordered
// at once, as the first step would have left them: the order and the losing
// tail's arrangement come out the same.
constexpr int32_t UNKNOWN_BASE = 1 << 24;
constexpr int32_t pending_value(int bound) { return UNKNOWN_BASE + bound; }
constexpr int32_t known_or_bound(int32_t score) { return score >= UNKNOWN_BASE ? score - UNKNOWN_BASE : score; }

Move hand_out_main_capture(const Searcher& s, PlyRecord& r) {
  for (;;) {
    if (r.current >= r.count) return 0;
    // The earliest of the highest keys, and the highest before and after.
    int best = r.current;
    int32_t best_key = known_or_bound(r.scores[best]);
    int32_t before = INT_MIN, after = INT_MIN;
    for (int i = r.current + 1; i < r.count; i++) {
      const int32_t key = known_or_bound(r.scores[i]);
      if (key > best_key) {
        before = best_key;
        after = INT_MIN;
        best_key = key;
        best = i;
      } else if (key > after) {
        after = key;
      }
    }
    if (r.scores[best] >= UNKNOWN_BASE) {
      const int value = s.see(r.moves[best]);
      r.scores[best] = value;
      if (value <= before || value < after) continue;  // may no longer be the best
    }
    if (best != r.current) {
      std::swap(r.moves[best], r.moves[r.current]);
      std::swap(r.scores[best], r.scores[r.current]);
    }
    if (r.scores[r.current] < 0) {  // every capture left loses: they wait
      set_aside_losing(r, r.current);
      return 0;
    }
    r.current_move = r.moves[r.current++];
    r.sort_mode = SORT_CAPTURES_REST;
    return r.current_move;
  }
}

// Orders the captures left once, best exchange first, the losing tail set
// aside for the last stage.
void order_captures(const Searcher& s, PlyRecord& r) {
  for (int i = r.current; i < r.count; i++)
    if (r.scores[i] >= UNKNOWN_BASE) r.scores[i] = s.see(r.moves[i]);
  for (int pos = r.current; pos < r.count; pos++) {
    select_best(r, pos);
    if (r.scores[pos] < 0) {
      set_aside_losing(r, pos);
      break;
    }
  }
  r.sort_mode = SORT_IN_ORDER;
}

// Entries from..count - 1 into falling score order, equal ones keeping
// their order.
void sort_down(PlyRecord& r, int from) {
  for (int i = from + 1; i < r.count; i++) {
    const int32_t score = r.scores[i];
    if (score <= r.scores[i - 1]) continue;
    const Move move = r.moves[i];
    int j = i;
    do {
      r.scores[j] = r.scores[j - 1];
      r.moves[j] = r.moves[j - 1];
    } while (--j > from && r.scores[j - 1] < score);
    r.scores[j] = score;
    r.moves[j] = move;
  }
}

// Out of line: inlined into the quiescence search, the checks generator's
// set-up ran at its every call, though most nodes never reach that stage.
[[gnu::noinline]] int generate_checks(const Searcher& s, Move* out) { return s.gen_checks(out); }

int32_t evasion_capture_score(int see) {
  return see >= 0 ? see : see - LOSING_EVASION_OFFSET;
}

}  // namespace

// The killers that apply at this node: its own two and, from ply 2 on, those
// of the record two plies nearer the root (the same side to move).
void Searcher::node_killers(Move out[4]) const {
  const PlyRecord* r = pstack;
  out[0] = r->killer[0];
  out[2] = r->killer[1];
  if (ply >= 2) {
    out[1] = (r - 2)->killer[0];
    out[3] = (r - 2)->killer[1];
  } else {
    out[1] = out[3] = 0;
  }
}

// In check every evasion goes out in one batch: hash move, killers, captures
// by exchange value (losing ones sunk below), then quiet evasions by history.
void Searcher::score_evasions(bool use_hash_and_killers) {
  PlyRecord* r = pstack;
  Move killers[4] = {0, 0, 0, 0};
  if (use_hash_and_killers) node_killers(killers);
  Move hash_move = use_hash_and_killers ? r->hash_move : 0;
  for (int i = r->current; i < r->count; i++) {
    Move m = r->moves[i];
    int32_t score;
    if (hash_move && m == hash_move) score = HASH_MOVE_SCORE;
    else if (killers[0] && m == killers[0]) score = EVASION_KILLER_SCORES[0];
    else if (killers[1] && m == killers[1]) score = EVASION_KILLER_SCORES[1];
    else if (killers[2] && m == killers[2]) score = EVASION_KILLER_SCORES[2];
    else if (killers[3] && m == killers[3]) score = EVASION_KILLER_SCORES[3];
    else if (is_capture_or_promotion(m)) score = evasion_capture_score(see(m));
    else score = quiet_evasion_score(history_of(player, m), i);
    r->scores[i] = score;
  }
  r->sort_mode = SORT_SELECT;
}

namespace {

// The search rules of the record's run: perft and the picker's tests walk
// the lists without a run, and use none.
uint32_t rules_of(const Searcher& s) { return s.run ? s.run->rules : 0; }

}  // namespace

Move Searcher::next_move_staged() {
  PlyRecord* r = pstack;
  if (r->gen_stage == STAGE_START) {
    r->current = r->count = 0;
    r->gen_stage = STAGE_HASH_MOVE;
    r->bad_start = -1;
  }
  for (;;) {
    if (handing_out(r->gen_stage, STAGE_CAPTURES) && r->sort_mode == SORT_SELECT) {
      if (Move m = hand_out_main_capture(*this, *r)) return m;
    } else {
      if (r->sort_mode == SORT_CAPTURES_REST) order_captures(*this, *r);
      if (Move m = hand_out(*r)) return m;
    }
    if (r->gen_stage >= STAGE_DONE) return 0;
    switch (r->gen_stage) {
      case STAGE_HASH_MOVE:
        if (in_check()) {
          r->count += gen_evasions(r->moves + r->count);
          score_evasions(true);
          r->gen_stage = STAGE_EVASIONS;
          continue;
        }
        // The search has already tested the hash move for pseudo-legality.
        r->sort_mode = SORT_IN_ORDER;
        if (r->hash_move) {
          r->moves[r->count] = r->hash_move;
          r->scores[r->count++] = HASH_MOVE_SCORE;
        }
        break;

      case STAGE_CAPTURES: {
        int start = r->count;
        r->count += gen_captures(r->moves + r->count);
        // Best exchange first, the losing tail set aside for the last stage.
        for (int i = start; i < r->count; i++)
          r->scores[i] = r->moves[i] == r->hash_move ? SKIP_MARKER : pending_value(see_bound(r->moves[i]));
        // Without a hash move or any history yet (perft, fresh tables) few
        // nodes cut off: every capture is valued and ordered at once. Both
        // ways give the same order.
        if (!r->hash_move && !own_history->in_use) order_captures(*this, *r);
        else r->sort_mode = SORT_SELECT;  // the first one by itself, never the inline path of next_move
        break;
      }

      case STAGE_KILLERS: {
        // New entries go behind the losing captures, which stay in place.
        if (r->bad_start != -1) r->current = r->count = r->bad_end;
        r->sort_mode = SORT_IN_ORDER;
        Move killers[4];
        node_killers(killers);
        int first = r->count;
        for (int k = 0; k < 4; k++) {
          Move m = killers[k];
          if (!m || m == r->hash_move) continue;
          if (std::find(r->moves + first, r->moves + r->count, m) != r->moves + r->count)
            continue;
          if (!is_pseudo_legal(m)) continue;
          r->moves[r->count] = m;
          r->scores[r->count++] = KILLER_SCORES[k];
        }
        // Then the reply that last refuted the opponent's move, when the
        // personality asks for it.
        r->counter = 0;
        if ((rules_of(*this) & RULE_COUNTER_MOVE) && hply > 0 && phase_params(*this)->counter_move) {
          const Move prev = hstack[hply - 1].move;
          const Move m = prev ? own_history->counter_moves[move_piece(prev)][sq64(move_to(prev))] : 0;
          if (m && m != r->hash_move && std::find(r->moves + first, r->moves + r->count, m) == r->moves + r->count &&
              !is_capture_or_promotion(m) && is_pseudo_legal(m)) {
            r->counter = m;
            r->moves[r->count] = m;
            r->scores[r->count++] = COUNTER_MOVE_SCORE;
          }
        }
        break;
      }

      case STAGE_NONCAPTURES: {
        int start = r->count;
        r->count += gen_noncaptures(r->moves + r->count);
        Move killers[4];
        node_killers(killers);
        // Without a hash move or killers (perft, fresh tables) nothing here
        // has been handed out yet, and the comparisons are skipped.
        const bool none_tried =
            (r->hash_move | killers[0] | killers[1] | killers[2] | killers[3] | r->counter) == 0;
        // Nor, with every counter still zero (perft, the first moves of a
        // search), is there any history to look up: the scores fall along
        // the list, which then goes out in its own order.
        HistoryTables& tables = *own_history;
        if (none_tried && !tables.in_use) {
          for (int i = start; i < r->count; i++) r->scores[i] = noncapture_score(0, i);
          r->sort_mode = SORT_IN_ORDER;
          break;
        }
        // With the continuation rule, what the move did after the last
        // two moves counts beside its own record.
        const int16_t* cont[2] = {nullptr, nullptr};
        if ((rules_of(*this) & RULE_CONT_HISTORY) && phase_params(*this)->cont_history)
          for (int k = 0; k < 2 && k < hply; k++)
            if (const Move prev = hstack[hply - 1 - k].move) cont[k] = tables.cont[piece_to(prev)];
        const int32_t* const history = tables.history[player];
        auto score_all = [&](auto with_cont) {
          for (int i = start; i < r->count; i++) {
            Move m = r->moves[i];
            bool tried = !none_tried && (m == r->hash_move || m == killers[0] || m == killers[1] ||
                                         m == killers[2] || m == killers[3] || m == r->counter);
            int32_t h = history[history_index(m)];
            if constexpr (decltype(with_cont)::value)
              for (const int16_t* c : cont)
                if (c) h += c[piece_to(m)];
            r->scores[i] = tried ? SKIP_MARKER : noncapture_score(h, i);
          }
        };
        // The plain loop while no continuation table applies.
        if (cont[0] || cont[1]) score_all(std::true_type{});
        else score_all(std::false_type{});
        // No two scores are equal (the list index is part of each) but the
        // skipped moves', which never go out: taking the best left each
        // time gives the order of one sort. Most of the list is in order
        // already (history zero), so an insertion sort costs little.
        sort_down(*r, start);
        r->sort_mode = SORT_IN_ORDER;
        break;
      }

      case STAGE_LOSING_CAPTURES:
        if (r->bad_start != -1) {
          r->current = r->bad_start;
          r->count = r->bad_end;
          r->sort_mode = SORT_SELECT;
        }
        break;
    }
    r->gen_stage++;
  }
}

Move Searcher::next_qmove() {
  PlyRecord* r = pstack;
  if (r->gen_stage == QSTAGE_START) {
    r->current = r->count = 0;
    r->gen_stage = QSTAGE_CAPTURES;
  }
  for (;;) {
    if (handing_out(r->gen_stage, QSTAGE_CAPTURES)) {
      if (Move m = hand_out_capture(*this, *r)) return m;
    } else if (handing_out(r->gen_stage, QSTAGE_CHECKS)) {
      if (Move m = hand_out_check(*this, *r)) return m;
    } else if (Move m = hand_out(*r)) {
      return m;
    }
    if (r->gen_stage >= QSTAGE_END) return 0;
    if (r->gen_stage == QSTAGE_CAPTURES) {
      if (in_check()) {
        r->count += gen_evasions(r->moves + r->count);
        score_evasions(false);
        r->gen_stage = QSTAGE_EVASIONS;
        continue;
      }
      // Losing captures are never searched here; their values wait until
      // they are needed.
      int start = r->count;
      r->count += gen_captures(r->moves + r->count);
      for (int i = start; i < r->count; i++)
        r->scores[i] = unknown_value(see_bound(r->moves[i]));
      r->sort_mode = SORT_SELECT;
    } else if (r->check_budget > 0) {  // QSTAGE_CHECKS
      // Quiet checks that do not hang the checking man, in generation order.
      r->count += generate_checks(*this, r->moves + r->count);
      r->sort_mode = SORT_IN_ORDER;
    }
    r->gen_stage++;
  }
}

// A quiet move that caused a beta cutoff becomes the newest killer of its ply
// and earns a history point for its side. A personality may instead give it
// a bonus that grows with the depth and take as much from the quiet moves
// searched before it, each counter pulled back towards zero the nearer it
// is to its bound; and it may remember the move as the counter to the
// opponent's last one.
void Searcher::note_cutoff(Move move) {
  if (is_capture_or_promotion(move)) return;
  PlyRecord* r = pstack;
  if (move != r->killer[0]) {
    r->killer[1] = r->killer[0];
    r->killer[0] = move;
  }
  HistoryTables& tables = *own_history;
  tables.in_use = true;
  int32_t* const history = tables.history[player];
  if (!(rules_of(*this) & (RULE_COUNTER_MOVE | RULE_HISTORY))) {
    history[history_index(move)]++;
    return;
  }
  const PersonalityParams& p = *phase_params(*this);
  if (p.counter_move && hply > 0) {
    const Move prev = hstack[hply - 1].move;
    if (prev) tables.counter_moves[move_piece(prev)][sq64(move_to(prev))] = move;
  }
  if (!p.history_max) {
    history[history_index(move)]++;
    return;
  }
  const int d = r->depth / DEPTH_UNIT;
  // Never more than the bound itself: a larger step would overshoot the
  // pull back and swing each counter further out every time.
  const int bonus = std::min(32 * std::clamp(d * d + 2 * d - 2, 1, 324), p.history_max);
  int16_t* cont[2] = {nullptr, nullptr};
  if (p.cont_history) {
    tables.cont_used = true;
    for (int k = 0; k < 2 && k < hply; k++)
      if (const Move prev = hstack[hply - 1 - k].move) cont[k] = tables.cont[piece_to(prev)];
  }
  auto gravity = [&](auto& h, int delta) {
    using Counter = std::remove_reference_t<decltype(h)>;
    const int32_t v = h;
    h = Counter(v + delta - int32_t(int64_t(v) * bonus / p.history_max));
  };
  auto update = [&](Move m, int delta) {
    gravity(history[history_index(m)], delta);
    for (int16_t* c : cont)
      if (c) gravity(c[piece_to(m)], delta);
  };
  update(move, bonus);
  for (int i = 0; i < r->quiet_count; i++)
    if (r->quiets[i] != move) update(r->quiets[i], -bonus);
}
