/*
 * Replays a Polyglot book on the board and turns the positions reached into book records.
 * PolyglotWalk recurses depth first over the legal book moves, and import_polyglot then scales its
 * counts into one section per side. The entries must be in key order, since moves are found by
 * binary search.
 */
#include "book/polyglot_import.h"

#include <algorithm>
#include <unordered_set>

#include "book/book_builder.h"
#include "book/book_params.h"
#include "book/book_writer.h"

namespace {

struct PolyglotWalk {
  Position& s;
  const std::vector<PolyglotEntry>& entries;
  int max_ply;
  PositionTable table[2];
  std::unordered_set<uint64_t> walked;
  ImportReport& report;

  void walk() {
    const uint64_t key = polyglot_key(s);
    // Stops repetitions and transpositions from being expanded twice, even when the second visit
    // comes at a smaller ply.
    if (!walked.insert(key).second) return;  // its moves are recorded already
    report.positions_walked++;
    auto first = std::lower_bound(entries.begin(), entries.end(), key,
                                  [](const PolyglotEntry& e, uint64_t k) { return e.key < k; });
    for (auto it = first; it != entries.end() && it->key == key; ++it) {
      Move move = polyglot_move(s, it->move);
      if (!move) {
        report.moves_refused++;
        continue;
      }
      report.moves_taken++;
      s.do_move(move);
      // After do_move the opponent is the side that just moved, so the count goes to its table.
      PositionCounts& c = table[s.opponent].at(s.hash_key);
      c.wins = std::max<uint32_t>(c.wins, it->weight);
      if (s.hply < max_ply && s.history_room() > MAX_PLY) walk();
      s.undo_move();
    }
  }
};

}  // namespace

void import_polyglot(Position& s, const std::vector<PolyglotEntry>& entries, int max_ply,
                     std::vector<BookEntry> sections[2], ImportReport& report) {
  s.set_start_position();
  PolyglotWalk w{s, entries, max_ply > 0 ? max_ply : Position::MAX_GAME_PLIES, {}, {}, report};
  w.walk();
  for (int side = 0; side < 2; ++side) {
    sections[side].clear();
    for (const PositionCounts& c : w.table[side].slots())
      if (c.used) sections[side].push_back(scaled_book_entry(c.key, c.wins, 0, 0, BOOK_DEFAULT_LEARN));
  }
}
