/*
 * Turns counts into book records and writes them as a complete book file. scaled_book_entry fits
 * one position's counts into 16 bits; write_book_file sorts both sections, because find_book_entry
 * bisects them, then writes header and records under a temporary name. The file takes its final
 * name after a successful close, so a failure part-way leaves an older book in place.
 */
#include "book/book_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "book/book_params.h"

BookEntry scaled_book_entry(uint64_t key, uint64_t wins, uint64_t losses, uint64_t draws, uint16_t learn) {
  uint64_t most = std::max({wins, losses, draws});
  if (most > uint64_t(BOOK_COUNT_MAX)) {
    // Rounded to the nearest count; every product fits in 64 bits as long
    // as the counts stay below 2^47.
    auto scale = [&](uint64_t c) { return (c * BOOK_COUNT_MAX + most / 2) / most; };
    // With 200000 wins, 100000 losses and 50000 draws, most is 200000 and the results are 65535,
    // 32768 and 16384.
    wins = scale(wins);
    losses = scale(losses);
    draws = scale(draws);
  }
  BookEntry e;
  e.key = key;
  e.wins = uint16_t(wins);
  e.losses = uint16_t(losses);
  e.draws = uint16_t(draws);
  e.learn = learn;
  return e;
}

bool write_book_file(const std::string& path, std::vector<BookEntry> sections[2], std::string& error) {
  for (int side = 0; side < 2; ++side) {
    // The header stores each count as a signed 32-bit number, and open_book refuses a negative
    // one.
    if (sections[side].size() > size_t(std::numeric_limits<int32_t>::max())) {
      error = "too many positions for one book section";
      return false;
    }
    std::sort(sections[side].begin(), sections[side].end(),
              [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
  }
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    error = temp + ": cannot be created (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = true;
  unsigned char header[BOOK_HEADER_BYTES];
  encode_book_header(int32_t(sections[0].size()), int32_t(sections[1].size()), header);
  ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  std::vector<unsigned char> block;
  for (int side = 0; side < 2 && ok; ++side) {
    const std::vector<BookEntry>& records = sections[side];
    for (size_t at = 0; at < records.size() && ok; at += 4096) {
      size_t n = std::min<size_t>(4096, records.size() - at);
      block.resize(n * BOOK_RECORD_BYTES);
      for (size_t k = 0; k < n; ++k) encode_book_entry(records[at + k], block.data() + k * BOOK_RECORD_BYTES);
      ok = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    }
  }
  // errno is saved before fclose can change it. fclose flushes buffered bytes, so its failure
  // counts as a failed write, but the first error is the one reported.
  int saved_errno = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot be written (" + std::strerror(errno) + ")";
    std::remove(temp.c_str());
    return false;
  }
  if (!ok) {
    error = temp + ": write failed (" + std::strerror(saved_errno) + ")";
    std::remove(temp.c_str());
  }
  return ok;
}
