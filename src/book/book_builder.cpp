/*
 * Turns game records into opening-book entries. add_game replays a game on the caller's Position
 * and gathers the distinct positions reached; only when every replayed move has parsed does it add
 * the result to the tables, so a rejected game leaves no partial counts. There is one hash table
 * per side that made the move, and collect turns their totals into book entries.
 */
#include "book/book_builder.h"

#include <algorithm>

#include "book/book_params.h"
#include "book/book_writer.h"
#include "book/san_move.h"

// Growing before the search keeps at least half the slots free, so probing always ends: with 1024
// slots and 512 used, the next call doubles the table. That replaces the slots, so a returned
// reference holds only until the next call.
PositionCounts& PositionTable::at(uint64_t key) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  // Keys are random bits already: the low ones address the table.
  size_t mask = slots_.size() - 1;
  for (size_t i = size_t(key) & mask;; i = (i + 1) & mask) {
    PositionCounts& slot = slots_[i];
    if (!slot.used) {
      slot.used = true;
      slot.key = key;
      used_++;
      return slot;
    }
    if (slot.key == key) return slot;
  }
}

void PositionTable::grow() {
  std::vector<PositionCounts> old;
  old.swap(slots_);
  // Doubling from 1024 keeps the size a power of two, which the mask in at relies on.
  slots_.assign(std::max<size_t>(1024, old.size() * 2), PositionCounts{});
  used_ = 0;
  for (const PositionCounts& e : old)
    if (e.used) at(e.key) = e;
}

bool set_book_position(Position& s, const char* fen) {
  s.player = WHITE;  // a side field that names no side means White
  if (!s.set_fen(fen)) return false;
  for (int file = 0; file < 8; ++file)
    for (Square sq : {make_square(0, file), make_square(7, file)})
      if (s.board[sq] == WPAWN || s.board[sq] == BPAWN) return false;
  // The side to move must not already be able to take the enemy king.
  return !s.attacked(s.player, s.king_square(s.opponent));
}

GameOutcome BookBuilder::add_game(Position& s, const PgnGame& game, std::string& problem) {
  problem.clear();
  if (game.result == PGN_NO_RESULT) return GAME_NO_RESULT;
  if (game.fen.empty()) {
    s.set_start_position();
  } else if (!set_book_position(s, game.fen.c_str())) {
    problem = "FEN tag is not a playable position: " + game.fen;
    return GAME_BAD_FEN;
  }
  reached_.clear();
  const int plies = std::min(game.move_count(), int(Position::MAX_GAME_PLIES));
  for (int i = 0; i < plies; ++i) {
    Move move = 0;
    SanStatus status = parse_san(s, game.move(i), move);
    if (status != SAN_OK) {
      static constexpr const char* WHAT[] = {"", "not a move", "illegal move", "ambiguous move"};
      problem = std::string(WHAT[status]) + " " + game.move(i) + " at ply " + std::to_string(i + 1);
      return GAME_BAD_MOVE;
    }
    s.do_move(move);
    // Later moves are not counted but still parsed, so a bad one there rejects the game too.
    if (i >= max_ply_) continue;
    // A game that comes back to a position counts it once.
    Reached r{s.opponent, s.hash_key};
    bool seen = false;
    for (const Reached& q : reached_) seen = seen || (q.section == r.section && q.key == r.key);
    if (!seen) reached_.push_back(r);
  }
  for (const Reached& r : reached_) {
    PositionCounts& c = table_[r.section].at(r.key);
    bool white_moved = r.section == WHITE;
    // Results are seen from the side that moved: a White win is a win in the WHITE section and a
    // loss in the BLACK one.
    if (game.result == PGN_DRAW) c.draws++;
    else if ((game.result == PGN_WHITE_WINS) == white_moved) c.wins++;
    else c.losses++;
  }
  return GAME_COUNTED;
}

void BookBuilder::collect(std::vector<BookEntry> sections[2]) const {
  for (int side = 0; side < 2; ++side) {
    sections[side].clear();
    for (const PositionCounts& c : table_[side].slots()) {
      if (!c.used || uint64_t(c.wins) + c.losses + c.draws < uint64_t(min_games_)) continue;
      sections[side].push_back(scaled_book_entry(c.key, c.wins, c.losses, c.draws, BOOK_DEFAULT_LEARN));
    }
  }
}
