// Cutting text into words, and reading a word as a number.
#pragma once
#include <vector>

inline constexpr const char* WORD_DELIMITERS = " \n\r";

// Cuts text in place at runs of delimiter characters (a tab is not one),
// replaces words with one pointer per word followed by a null entry, and
// returns the number of entries written: the word count plus one.
int tokenize(char* text, std::vector<char*>& words, const char* delimiters = WORD_DELIMITERS);

// The leading decimal integer of a word: leading blanks skipped, optional
// sign, digits up to the first other character; 0 without digits or for a
// null word. Values beyond the int range are clamped.
int read_int(const char* word);

// read_int kept within [lo, hi].
int read_int_in(const char* word, int lo, int hi);

#include <cstdio>
#include <string>

// Reads one whole line of a text file, newline kept when the file has one;
// false at the end of the file. Lines of any length are read whole; a NUL
// byte in a line is read as a blank.
bool read_file_line(std::FILE* file, std::string& line);
