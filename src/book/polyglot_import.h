// Turning a Polyglot book into book.dat records.
#pragma once
#include <cstdint>
#include <vector>

#include "board/position.h"
#include "book/book_format.h"
#include "book/polyglot.h"

struct ImportReport {
  int64_t positions_walked = 0;
  int64_t moves_taken = 0;
  int64_t moves_refused = 0;  // listed moves that are not legal in their position
};

// Walks the book from the start position: in every position reached, each
// listed legal move is taken and the position after it recorded, up to
// max_ply plies (0: as deep as the book goes). The Polyglot weight becomes
// the played count, all of it wins, since the format keeps no results; a
// position reached by several book moves keeps the largest weight.
void import_polyglot(Position& s, const std::vector<PolyglotEntry>& entries, int max_ply,
                     std::vector<BookEntry> sections[2], ImportReport& report);
