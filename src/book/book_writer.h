// Writing book.dat: both sections sorted by key, written to a temporary name
// and renamed only once the whole file is on disk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "book/book_format.h"

// A record from counts of any size: counts beyond 65535 are scaled down
// together (the largest becomes 65535), so wins, losses and draws keep their
// proportions.
BookEntry scaled_book_entry(uint64_t key, uint64_t wins, uint64_t losses, uint64_t draws, uint16_t learn);

// sections[0]: positions after White's moves, sections[1]: after Black's.
// Sorts both and writes the file; false with a message on any failure, and
// then no file of that name has been touched.
bool write_book_file(const std::string& path, std::vector<BookEntry> sections[2], std::string& error);
