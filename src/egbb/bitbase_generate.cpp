// Retrograde analysis, level by level in plies.  At level n every position
// whose value became "mated in n" (n even) or "mates in n" (n odd) is
// taken back one move: a predecessor of a loss in n wins in n + 1; a
// predecessor of a win in n is re-examined forward and loses in n + 1 once
// every move it has leads to a known win for the opponent.  Moves that leave
// the ending (captures, promotions) are looked up once, at the start, in the
// smaller tables.
//
// A double pawn step next to an enemy pawn allows an en-passant reply that the
// stored position does not show.  Such moves are never taken back; the few
// positions that have one are re-examined forward at every level instead.
#include "egbb/bitbase_generate.h"

#include <algorithm>

#include "egbb/bitbase_moves.h"

namespace egbb {
namespace {

// Working values, in plies from the side to move's view: even a loss, odd a
// win; and these marks.
constexpr uint8_t UNKNOWN = 255;
constexpr uint8_t NO_POSITION = 254;
constexpr uint8_t DRAWN = 253;
constexpr uint8_t NO_EXIT = 255;

bool is_plies(uint8_t v) { return v <= MAX_PLIES; }
bool is_win(uint8_t v) { return is_plies(v) && (v & 1); }
bool is_loss(uint8_t v) { return is_plies(v) && !(v & 1); }

// How good a value is for the side to move: quick wins, then slow wins,
// draws, slow losses, quick losses, and last no value at all.
int merit(uint8_t v) {
  if (v == NO_EXIT) return -100000;
  if (v == DRAWN) return 0;
  return (v & 1) ? 1000 - v : -1000 + v;
}

// The value of a successor entry for the side that moved into it, in the
// working form: the byte is 1 + the opponent's plies, which is the mover's
// plies with the parity already turned.
uint8_t value_of_entry(uint8_t entry) { return entry == ENTRY_DRAW ? DRAWN : entry; }

// Moves taken back: every way the side not to move could have come here
// without a capture or a promotion.  f(predecessor, is_ep_step).
template <class F>
void for_each_unmove(const Position& p, F&& f) {
  using namespace detail;
  const int side = 1 - p.stm;  // the side that just moved
  auto emit = [&](int slot, int from, bool ep_step) {
    Position q = p;
    q.stm = side;
    q.sq[slot] = uint8_t(from);
    f(q, ep_step);
  };
  for (int slot = 0; slot < p.men; slot++) {
    int pc = p.piece[slot];
    if (colour_of(pc) != side) continue;
    int at = p.sq[slot];
    int ff = at & 7, fr = at >> 3;
    int kind = kind_of(pc);
    if (kind == 6) {
      int back = side == 0 ? -1 : 1;
      int r1 = fr + back;
      if (r1 < 1 || r1 > 6) continue;
      int one = r1 * 8 + ff;
      if (occupant(p, one) >= 0) continue;
      emit(slot, one, false);
      int start = side == 0 ? 1 : 6;
      int r2 = r1 + back;
      if (r2 == start) {
        int two = r2 * 8 + ff;
        if (occupant(p, two) >= 0) continue;
        emit(slot, two, enemy_pawn_beside(p, side, at));
      }
      continue;
    }
    for_each_reach(p, kind, at, [&](int from, int v) {
      if (v < 0) emit(slot, from, false);
    });
  }
}

struct Generator {
  int id;
  const TableSet& smaller;
  std::vector<uint8_t> res, exit_value, candidate;
  std::vector<uint32_t> ep_positions, candidates;
  int highest = 0;  // highest value set so far
  bool ok = true;

  void set(uint64_t i, uint8_t v) {
    res[i] = v;
    if (is_plies(v)) highest = std::max(highest, int(v));
  }

  // Value of what the opponent can do after a move into `s`, at level n:
  // a win or loss it is sure of within n plies, or UNKNOWN.
  uint8_t opponent_value(const Successor& s, int n) {
    int64_t j = entry_index(id, s.pos);
    uint8_t r = j < 0 ? UNKNOWN : res[uint64_t(j)];
    uint8_t e = NO_EXIT;
    Position after;
    if (s.ep_square >= 0 && ep_capture(s.pos, s.ep_square, after)) {
      uint8_t b = lookup(smaller, after);
      if (b == ENTRY_NONE) ok = false;
      e = value_of_entry(b);
    }
    if (e == NO_EXIT) return is_plies(r) && r <= n ? r : UNKNOWN;
    // The opponent picks the better of the stored position and the capture.
    uint8_t quickest = UNKNOWN;
    if (is_win(r) && r <= n) quickest = r;
    if (is_win(e) && e <= n && (quickest == UNKNOWN || e < quickest)) quickest = e;
    if (quickest != UNKNOWN) return quickest;
    if (is_loss(r) && is_loss(e)) {
      uint8_t v = std::max(r, e);
      return v <= n ? v : UNKNOWN;
    }
    return UNKNOWN;
  }

  // Forward look at position i at level n: a win or loss within n + 1 plies
  // (or a longer loss forced by the moves out of the ending), else UNKNOWN.
  // With only_loss the look ends at the first move that is not known to
  // lose: a win there would have been found by taking a loss back.
  uint8_t examine(uint64_t i, int n, bool only_loss) {
    Position p;
    position_at(id, i, p);
    int best_win = 1000, longest_loss = 0;
    bool all_lose = true;
    uint8_t ex = exit_value[i];
    if (is_loss(ex)) longest_loss = ex;
    else if (ex != NO_EXIT) all_lose = false;
    if (only_loss && !all_lose) return UNKNOWN;
    for_each_move(p, [&](const Successor& s) {
      if (s.changes_material) return true;
      uint8_t v = opponent_value(s, n);
      if (is_loss(v)) best_win = std::min(best_win, v + 1);
      else if (is_win(v)) longest_loss = std::max(longest_loss, v + 1);
      else all_lose = false;
      return all_lose || !only_loss;
    });
    if (best_win <= n + 1) return uint8_t(best_win);
    if (all_lose && longest_loss <= MAX_PLIES) return uint8_t(longest_loss);
    if (all_lose) ok = false;
    return UNKNOWN;
  }

  void first_pass() {
    const Ending& e = ending(id);
    for (uint64_t i = 0; i < e.size; i++) {
      Position p;
      if (!position_at(id, i, p) || !is_legal(p)) {
        res[i] = NO_POSITION;
        continue;
      }
      int moves = 0, inside = 0;
      bool ep_move = false;
      uint8_t best_exit = NO_EXIT;
      for_each_move(p, [&](const Successor& s) {
        moves++;
        if (s.changes_material) {
          uint8_t b = lookup(smaller, s.pos);
          if (b == ENTRY_NONE) {
            ok = false;
            return;
          }
          uint8_t v = value_of_entry(b);
          if (merit(v) > merit(best_exit)) best_exit = v;
        } else {
          inside++;
          if (s.ep_square >= 0) ep_move = true;
        }
      });
      if (moves == 0) {
        set(i, in_check(p, p.stm) ? 0 : DRAWN);
      } else if (inside == 0) {
        set(i, best_exit);
      } else {
        exit_value[i] = best_exit;
        if (is_win(best_exit)) highest = std::max(highest, int(best_exit));
        if (ep_move) ep_positions.push_back(uint32_t(i));
      }
    }
  }

  void level(int n) {
    const uint64_t size = res.size();
    if (n & 1)
      for (uint64_t i = 0; i < size; i++)
        if (res[i] == UNKNOWN && exit_value[i] == n) set(i, uint8_t(n));
    for (uint64_t i = 0; i < size; i++) {
      if (res[i] != n) continue;
      Position p;
      position_at(id, i, p);
      for_each_unmove(p, [&](const Position& q, bool ep_step) {
        if (ep_step) return;
        int64_t j = entry_index(id, q);
        if (j < 0 || res[uint64_t(j)] != UNKNOWN) return;
        if (!(n & 1)) {
          set(uint64_t(j), uint8_t(n + 1));
        } else if (!candidate[uint64_t(j)]) {
          candidate[uint64_t(j)] = 1;
          candidates.push_back(uint32_t(j));
        }
      });
    }
    // Wins through an en-passant reply are left to the pass below.
    for (uint32_t j : candidates) {
      candidate[j] = 0;
      if (res[j] != UNKNOWN) continue;
      uint8_t v = examine(j, n, true);
      if (v != UNKNOWN) set(j, v);
    }
    candidates.clear();
    for (uint32_t j : ep_positions) {
      if (res[j] != UNKNOWN) continue;
      uint8_t v = examine(j, n, false);
      if (v != UNKNOWN) set(j, v);
    }
  }
};

}  // namespace

uint8_t lookup(const TableSet& tables, const Position& p) {
  if (p.men == 2) return ENTRY_DRAW;
  EndingRef ref = ending_of(p);
  if (ref.id < 0 || !tables.data[ref.id]) return ENTRY_NONE;
  int64_t i = entry_index(ref.id, ref.swap ? swap_colours(p) : p);
  return i < 0 ? ENTRY_NONE : tables.data[ref.id][i];
}

GenerateResult generate(int id, const TableSet& smaller) {
  const Ending& e = ending(id);
  Generator g{id, smaller, {}, {}, {}, {}, {}};
  g.res.assign(e.size, UNKNOWN);
  g.exit_value.assign(e.size, NO_EXIT);
  g.candidate.assign(e.size, 0);
  g.first_pass();
  for (int n = 0; g.ok && n <= g.highest + 1 && n <= MAX_PLIES; n++) g.level(n);
  GenerateResult out;
  out.entries.resize(e.size);
  for (uint64_t i = 0; i < e.size; i++) {
    uint8_t v = g.res[i];
    if (v == NO_POSITION) {
      out.entries[i] = ENTRY_NONE;
      continue;
    }
    out.positions++;
    if (v == UNKNOWN || v == DRAWN) {
      out.entries[i] = ENTRY_DRAW;
    } else {
      out.entries[i] = uint8_t(v + 1);
      out.longest = std::max(out.longest, int(v));
    }
  }
  out.ok = g.ok && g.highest < MAX_PLIES;
  return out;
}

}  // namespace egbb
