// Retrograde analysis of one ending, from the tables of the endings its
// captures and promotions lead into.
#pragma once
#include <cstdint>
#include <vector>

#include "egbb/bitbase_index.h"

namespace egbb {

// Entries of the endings built so far, by ending id (nullptr: not built).
struct TableSet {
  const uint8_t* data[ENDING_COUNT] = {};
};

// The entry of a legal position: ENTRY_DRAW for two bare kings, ENTRY_NONE
// when its ending is not in the set.
uint8_t lookup(const TableSet& tables, const Position& p);

struct GenerateResult {
  std::vector<uint8_t> entries;
  int longest = 0;         // longest distance to mate in plies
  uint64_t positions = 0;  // legal positions
  bool ok = false;         // false: a table it needs is missing, or a distance too long
};

GenerateResult generate(int id, const TableSet& smaller);

}  // namespace egbb
