#include "board/tokenize.h"

#include <algorithm>
#include <climits>
#include <cstring>

int tokenize(char* text, std::vector<char*>& words, const char* delimiters) {
  words.clear();
  char* p = text;
  while (p && *p) {
    p += std::strspn(p, delimiters);
    if (!*p) break;
    words.push_back(p);
    p += std::strcspn(p, delimiters);
    // At the end of the text p stays on the terminator, so the loop stops there.
    if (*p) *p++ = '\0';
  }
  words.push_back(nullptr);
  return int(words.size());
}

int read_int(const char* word) {
  if (!word) return 0;
  while (*word == ' ') ++word;
  bool negative = false;
  if (*word == '+' || *word == '-') negative = *word++ == '-';
  long long value = 0;
  for (; *word >= '0' && *word <= '9'; ++word) {
    value = value * 10 + (*word - '0');
    if (value > INT_MAX) value = INT_MAX + 1LL;  // saturate; keeps -INT_MIN exact
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return int(value);
}

bool read_file_line(std::FILE* file, std::string& line) {
  line.clear();
  // Byte by byte: a NUL inside a line neither ends it nor hides its newline
  // (it would join the line to the next); it reads as a blank.
  for (int c; (c = std::getc(file)) != EOF;) {
    line += c == '\0' ? ' ' : char(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

int read_int_in(const char* word, int lo, int hi) { return std::clamp(read_int(word), lo, hi); }
