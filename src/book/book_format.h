// The book.dat file: an 8-byte header with the record counts of its two
// sections, then 16-byte records, all little-endian. The first section holds
// positions reached by a White move, the second those reached by a Black
// move; each is sorted by the engine's own 64-bit position key.
#pragma once
#include <cstdint>

inline constexpr int BOOK_HEADER_BYTES = 8;
inline constexpr int BOOK_RECORD_BYTES = 16;

// One record: the key of the position after a book move and the results of
// the games that played it, seen from the side that made the move.
struct BookEntry {
  uint64_t key = 0;
  uint16_t wins = 0;    // the "+" column
  uint16_t losses = 0;  // the "-" column
  uint16_t draws = 0;   // the "=" column
  uint16_t learn = 0;   // weight factor; 0 keeps the move from ever being chosen
};

// Records of both sections are numbered from 0 through the whole file.
constexpr int64_t book_record_offset(int64_t index) {
  return BOOK_HEADER_BYTES + BOOK_RECORD_BYTES * index;
}

inline void put_le16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t get_le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get_le32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void encode_book_header(int32_t white_count, int32_t black_count, unsigned char out[BOOK_HEADER_BYTES]) {
  put_le32(out, uint32_t(white_count));
  put_le32(out + 4, uint32_t(black_count));
}

// The key is stored low 32 bits first, then high 32 bits.
inline void encode_book_entry(const BookEntry& e, unsigned char out[BOOK_RECORD_BYTES]) {
  put_le32(out, uint32_t(e.key));
  put_le32(out + 4, uint32_t(e.key >> 32));
  put_le16(out + 8, e.wins);
  put_le16(out + 10, e.losses);
  put_le16(out + 12, e.draws);
  put_le16(out + 14, e.learn);
}

inline BookEntry decode_book_entry(const unsigned char in[BOOK_RECORD_BYTES]) {
  BookEntry e;
  e.key = uint64_t(get_le32(in)) | (uint64_t(get_le32(in + 4)) << 32);
  e.wins = get_le16(in + 8);
  e.losses = get_le16(in + 10);
  e.draws = get_le16(in + 12);
  e.learn = get_le16(in + 14);
  return e;
}
