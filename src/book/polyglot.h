// The Polyglot opening-book format: 16-byte big-endian entries sorted by a
// position key of its own (key, move, weight, learn), several per position.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"

inline constexpr int POLYGLOT_RANDOM_COUNT = 781;
inline constexpr int POLYGLOT_ENTRY_BYTES = 16;
extern const uint64_t polyglot_random[POLYGLOT_RANDOM_COUNT];

struct PolyglotEntry {
  uint64_t key = 0;
  uint16_t move = 0;
  uint16_t weight = 0;
  uint32_t learn = 0;
};

// The Polyglot key of the position of s.
uint64_t polyglot_key(const Position& s);

PolyglotEntry decode_polyglot_entry(const unsigned char in[POLYGLOT_ENTRY_BYTES]);
void encode_polyglot_entry(const PolyglotEntry& e, unsigned char out[POLYGLOT_ENTRY_BYTES]);

// The legal move of s that a Polyglot move code names, or 0. Castling is
// coded as the king taking its own rook.
Move polyglot_move(Position& s, uint16_t code);

// Reads a whole book, entries ordered by key. False with a message when the
// file cannot be read or its size is not a multiple of 16 bytes.
bool read_polyglot_book(const char* path, std::vector<PolyglotEntry>& entries, std::string& error);
