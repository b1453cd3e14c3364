// Building a book from games: for every position reached by a game move in
// the first plies, the results of the games that reached it, from the side
// that made the move.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "book/book_format.h"
#include "book/pgn_reader.h"

// Counts of one position, by engine key, in an open-addressing table: a
// large PGN file leaves millions of them.
struct PositionCounts {
  uint64_t key = 0;
  uint32_t wins = 0, losses = 0, draws = 0;
  bool used = false;
};

class PositionTable {
 public:
  PositionCounts& at(uint64_t key);  // a zero record when the key is new
  size_t size() const { return used_; }
  const std::vector<PositionCounts>& slots() const { return slots_; }

 private:
  void grow();
  std::vector<PositionCounts> slots_;
  size_t used_ = 0;
};

// Sets s to a FEN position the engine can play from: one king a side, no
// pawn on the first or last rank, the side not to move not in check.
bool set_book_position(Position& s, const char* fen);

enum GameOutcome : int { GAME_COUNTED = 0, GAME_NO_RESULT = 1, GAME_BAD_FEN = 2, GAME_BAD_MOVE = 3 };

class BookBuilder {
 public:
  BookBuilder(int max_ply, int min_games) : max_ply_(max_ply), min_games_(min_games) {}

  // Plays the game's moves on s; counts its result for each position reached
  // within max_ply plies only when every move is legal and the result known.
  // Otherwise nothing is counted and `problem` says why.
  GameOutcome add_game(Position& s, const PgnGame& game, std::string& problem);

  // The records of positions played at least min_games times, by section.
  void collect(std::vector<BookEntry> sections[2]) const;
  size_t positions() const { return table_[0].size() + table_[1].size(); }

 private:
  int max_ply_, min_games_;
  PositionTable table_[2];
  struct Reached {
    int section;
    uint64_t key;
  };
  std::vector<Reached> reached_;  // positions of the game being added
};
