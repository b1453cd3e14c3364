// The 15-bit pseudo-random generator behind the book's choice: the classic
// linear congruential generator of the C runtime, so a seed replays the
// same choices on every platform.
#pragma once
#include <cstdint>

struct BookRandom {
  uint32_t state = 1;

  void seed(uint32_t value) { state = value; }
  // 0 to 32767.
  int next() {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) & 0x7FFF);
  }
};

inline constexpr int BOOK_RANDOM_MAX = 32767;
