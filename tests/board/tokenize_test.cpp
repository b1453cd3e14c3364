/*
 * Checks that tokenize cuts a line into words in place, ending the list with a null pointer that
 * it counts, and that read_int turns a word into an int without failing on bad input.
 */
#include "board/tokenize.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The text comes by value because tokenize gets a writable pointer to it, and the words are copied
// into strings before that buffer goes away. The last list element is the closing null, so end() -
// 1 leaves it out.
std::vector<std::string> words_of(std::string text, int* returned = nullptr) {
  std::vector<char*> list;
  int n = tokenize(text.data(), list);
  if (returned) *returned = n;
  EXPECT_EQ(size_t(n), list.size());
  EXPECT_EQ(list.back(), nullptr);
  return std::vector<std::string>(list.begin(), list.end() - 1);
}

TEST(Tokenize, SplitsAtRunsOfBlanksNewlinesAndCarriageReturns) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \n\r\n ", {}},
      {"quit", {"quit"}},
      {"  time 100\r\notim  200\n", {"time", "100", "otim", "200"}},
      {"a\tb c", {"a\tb", "c"}},  // a tab belongs to the word
      {"\nsetboard 8/8/8/8/8/8/8/K6k w - -\n", {"setboard", "8/8/8/8/8/8/8/K6k", "w", "-", "-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words_of(c.text), c.words) << '"' << c.text << '"';
}

TEST(Tokenize, CountsTheClosingNullAndTakesAnyNumberOfWords) {
  int n = 0;
  words_of("", &n);
  EXPECT_EQ(n, 1);
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "w" + std::to_string(i) + " ";
  auto words = words_of(many, &n);
  EXPECT_EQ(n, 1001);
  EXPECT_EQ(words[999], "w999");
}

// Reading stops at the first character that cannot continue the number, so 2:30 gives 2. Numbers
// beyond the int range stop at INT_MAX or INT_MIN, and a null word reads as 0.
TEST(ReadInt, LeadingDecimalIntegerOrZero) {
  struct Case {
    const char* word;
    int value;
  } cases[] = {
      {"40", 40}, {"-7", -7}, {"+3", 3}, {"  12x", 12}, {"2:30", 2}, {"0.1", 0},
      {"abc", 0}, {"", 0}, {"-", 0}, {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN}, {"-2147483648", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(read_int(c.word), c.value) << c.word;
  EXPECT_EQ(read_int(nullptr), 0);
}

}  // namespace
