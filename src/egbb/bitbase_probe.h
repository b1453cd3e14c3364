// The tables of one bitbase folder, mapped read-only, and the probe that
// turns an entry into the score the engine receives (see egbb.h).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "egbb/bitbase_index.h"

namespace egbb {

inline constexpr int NO_ANSWER = 99999;

// Score of an entry for the side to move: 0 draw, wins positive, losses
// negative, by the rule in egbb.h.
int score_of_entry(uint8_t entry);

class TableStore {
 public:
  TableStore() = default;
  ~TableStore() { clear(); }
  TableStore(const TableStore&) = delete;
  TableStore& operator=(const TableStore&) = delete;

  // Maps every table file of `folder` (its trailing separator added when
  // missing); a file whose header does not match is left out.  Returns the
  // number of endings mapped.
  int load(const std::string& folder, long long cache_bytes, int load_type);
  void clear();

  // The score of the position, or NO_ANSWER.
  int probe(int side, int white_king, int black_king, int piece1, int square1, int piece2,
            int square2, int piece3, int square3);
  // The raw entry of a legal position, or ENTRY_NONE when its table is
  // missing or fails its checksum.
  uint8_t entry(const Position& p);
  bool has(int id) const { return tables_[id].data != nullptr; }

 private:
  enum : uint8_t { UNCHECKED = 0, GOOD = 1, BAD = 2 };
  struct Table {
    const uint8_t* data = nullptr;  // the entries, after the header
    void* map = nullptr;
    size_t map_size = 0;
    uint64_t checksum = 0;
    std::atomic<uint8_t> state{UNCHECKED};
  };
  bool check(Table& t, int id);
  Table tables_[ENDING_COUNT];
};

}  // namespace egbb
