// One file per ending: a 64-byte header, then the entries, one byte each.
//
// Header, little-endian:
//   0  8  magic "TVBB" and format version 1, 0, 0, 0
//   8  8  ending name, zero-padded ("kqkr")
//  16  4  men
//  20  4  longest distance to mate in plies
//  24  8  entry count (must match the ending's table size)
//  32  8  checksum of the entries
//  40 24  zero
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace egbb {

inline constexpr size_t HEADER_SIZE = 64;

struct TableHeader {
  char name[8];
  uint32_t men;
  uint32_t longest;
  uint64_t count;
  uint64_t checksum;
};

// 64-bit FNV-1a over the bytes, taken eight at a time.
uint64_t table_checksum(const uint8_t* data, size_t size);

std::string table_file_name(int id);  // "kqkr.egbb"

void encode_header(const TableHeader& h, uint8_t out[HEADER_SIZE]);
// False for a header that is not ours, of another version, or that does not
// describe ending `id` (name, men, entry count).
bool decode_header(const uint8_t* in, size_t size, int id, TableHeader& h);

// Writes header and entries to folder + file name; false on any I/O failure.
bool write_table(const std::string& folder, int id, const uint8_t* entries, int longest);

}  // namespace egbb
