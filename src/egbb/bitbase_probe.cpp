/*
 * Maps a folder's table files into memory and answers probes from them. Loading fills one slot per
 * ending; a probe builds a position from raw arguments, finds its ending and its byte there, and
 * turns that byte into a score. The slots are shared without a lock: loading rewrites them, so it
 * must not overlap a probe, while a probe changes nothing in them but the checksum verdict.
 */
#include "egbb/bitbase_probe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "egbb/bitbase_file.h"

namespace egbb {

int score_of_entry(uint8_t entry) {
  if (entry == ENTRY_DRAW) return 0;
  int plies = entry - 1;
  // The two ranges join without a tie: 27 plies give 7300, 28 give 7299, and from 127 on the floor
  // of 7200 holds.
  int magnitude = plies <= 27 ? 10000 - 100 * plies : std::max(7200, 7299 - (plies - 28));
  // Odd plies are wins: entry 2 is 1 ply and scores 9900, entry 1 is 0 plies and scores -10000.
  return (plies & 1) ? magnitude : -magnitude;
}

void TableStore::clear() {
  for (Table& t : tables_) {
    // Unmapping takes the start of the mapping, not data, which points past the header.
    if (t.map) munmap(t.map, t.map_size);
    t.map = nullptr;
    t.data = nullptr;
    t.map_size = 0;
    t.state.store(UNCHECKED, std::memory_order_relaxed);
  }
}

int TableStore::load(const std::string& folder_name, long long cache_bytes, int load_type) {
  clear();
  // A caller that leaves out the trailing separator still means the folder.
  std::string folder = folder_name;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  int loaded = 0;
  for (int id = 0; id < ENDING_COUNT; id++) {
    std::string path = folder + table_file_name(id);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) != 0 || size_t(st.st_size) < HEADER_SIZE) {
      close(fd);
      continue;
    }
    size_t size = size_t(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives its descriptor, so this close serves success and failure alike.
    close(fd);
    if (map == MAP_FAILED) continue;
    TableHeader h;
    if (!decode_header(static_cast<const uint8_t*>(map), size, id, h)) {
      munmap(map, size);
      continue;
    }
    Table& t = tables_[id];
    t.map = map;
    t.map_size = size;
    t.data = static_cast<const uint8_t*>(map) + HEADER_SIZE;
    t.checksum = h.checksum;
    loaded++;
  }
  if (load_type != 0) {
    // Read in (and check) the smallest tables first while they fit the cache.
    int order[ENDING_COUNT];
    for (int i = 0; i < ENDING_COUNT; i++) order[i] = i;
    std::stable_sort(order, order + ENDING_COUNT,
                     [](int a, int b) { return ending(a).size < ending(b).size; });
    long long used = 0;
    for (int id : order) {
      Table& t = tables_[id];
      if (!t.data) continue;
      // Stops at the first table that does not fit: sizes 40, 60 and 90 under a limit of 120 read
      // in two.
      if (used + (long long)t.map_size > cache_bytes) break;
      used += (long long)t.map_size;
      madvise(t.map, t.map_size, MADV_WILLNEED);
      check(t, id);
    }
  }
  return loaded;
}

// Sums the whole table on first use, then reuses the verdict; a BAD table stays mapped but is
// refused until clear() resets its state.
bool TableStore::check(Table& t, int id) {
  uint8_t s = t.state.load(std::memory_order_relaxed);
  if (s == UNCHECKED) {
    // Two threads may both check a table the first time: same answer.
    s = table_checksum(t.data, ending(id).size) == t.checksum ? GOOD : BAD;
    t.state.store(s, std::memory_order_relaxed);
  }
  return s == GOOD;
}

uint8_t TableStore::entry(const Position& p) {
  if (p.men == 2) return ENTRY_DRAW;
  EndingRef ref = ending_of(p);
  if (ref.id < 0) return ENTRY_NONE;
  Table& t = tables_[ref.id];
  if (!t.data || !check(t, ref.id)) return ENTRY_NONE;
  // Entries are relative to the side to move, so a swapped position needs no change of sign.
  int64_t i = entry_index(ref.id, ref.swap ? swap_colours(p) : p);
  return i < 0 ? ENTRY_NONE : t.data[i];
}

int TableStore::probe(int side, int white_king, int black_king, int piece1, int square1,
                      int piece2, int square2, int piece3, int square3) {
  if (side != 0 && side != 1) return NO_ANSWER;
  const int squares[5] = {white_king, black_king, square1, square2, square3};
  for (int s : squares)
    if (s < 0 || s > 63) return NO_ANSWER;
  Position p;
  p.stm = side;
  p.sq[0] = uint8_t(white_king);
  p.sq[1] = uint8_t(black_king);
  const int pieces[3] = {piece1, piece2, piece3};
  for (int i = 0; i < 3; i++) {
    int pc = pieces[i];
    if (pc == 0) continue;
    if (pc < W_QUEEN || pc > B_PAWN || pc == B_KING) return NO_ANSWER;
    // The kings already count as two men, so a third nonzero piece arrives with men at 4 and is
    // refused.
    if (p.men == MAX_MEN) return NO_ANSWER;  // five men: no tables yet
    p.piece[p.men] = uint8_t(pc);
    p.sq[p.men] = uint8_t(squares[2 + i]);
    p.men++;
  }
  if (!is_legal(p)) return NO_ANSWER;
  uint8_t e = entry(p);
  return e == ENTRY_NONE ? NO_ANSWER : score_of_entry(e);
}

}  // namespace egbb
