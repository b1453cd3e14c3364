// Helpers shared by the book tests: book files written byte by byte, boards
// set from FEN and moves, and the printed table caught in a string.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/position.h"
#include "book/book_format.h"
#include "driver/engine_process.h"

namespace book_test {

// The bytes of a book file from its two sections, each sorted by key.
inline std::string book_bytes(std::vector<BookEntry> white, std::vector<BookEntry> black) {
  std::string out(BOOK_HEADER_BYTES, '\0');
  encode_book_header(int32_t(white.size()), int32_t(black.size()), reinterpret_cast<unsigned char*>(out.data()));
  for (auto* section : {&white, &black}) {
    std::sort(section->begin(), section->end(), [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
    for (const BookEntry& e : *section) {
      unsigned char record[BOOK_RECORD_BYTES];
      encode_book_entry(e, record);
      out.append(reinterpret_cast<const char*>(record), sizeof record);
    }
  }
  return out;
}

// A board at a FEN with coordinate moves played on it.
inline std::unique_ptr<Position> board_after(const std::vector<std::string>& moves, const char* fen = START_FEN) {
  auto s = std::make_unique<Position>();
  s->set_fen(fen);
  for (std::string m : moves) {
    Move move = parse_move_text(m.data());
    if (!move || !s->match_move(move)) return nullptr;
    s->do_move(move);
  }
  return s;
}

// Key of the position after the moves, from the start position.
inline uint64_t key_after(const std::vector<std::string>& moves) {
  auto s = board_after(moves);
  return s ? s->hash_key : 0;
}

inline BookEntry entry(uint64_t key, int wins, int losses, int draws, int learn = 100) {
  BookEntry e;
  e.key = key;
  e.wins = uint16_t(wins);
  e.losses = uint16_t(losses);
  e.draws = uint16_t(draws);
  e.learn = uint16_t(learn);
  return e;
}

// The text a BookOutput receives.
inline std::string& printed() {
  static std::string text;
  return text;
}
inline void catch_output(const char* text) { printed() += text; }

}  // namespace book_test
