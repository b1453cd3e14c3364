// The opening book as the engine uses it: book.dat kept open, looked up one
// record at a time by binary search, and the weighted choice among the book
// moves of a position with the table it prints.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "board/position.h"
#include "book/book_format.h"
#include "book/book_random.h"

// An open book file and its two section sizes; nothing else of the file is
// held in memory.
struct OpeningBook {
  std::FILE* file = nullptr;
  int32_t white_count = 0;
  int32_t black_count = 0;
  bool is_open() const { return file != nullptr; }
};

enum BookOpenResult : int { BOOK_OPENED = 0, BOOK_MISSING = 1, BOOK_DAMAGED = 2 };

// Opens a book file and checks it whole: header, counts against the file
// size, both sections sorted. BOOK_DAMAGED leaves the book closed with the
// reason in `problem`; BOOK_MISSING when the file cannot be opened.
BookOpenResult open_book(OpeningBook& book, const char* path, std::string& problem);
void close_book(OpeningBook& book);

// Binary search of one section (0: positions after White's moves, 1: after
// Black's) for a key: one seek and one 16-byte read per step.
bool find_book_entry(const OpeningBook& book, int section, uint64_t key, BookEntry& entry);

// The engine's book: book.dat, opened once at start-up, and the generator
// behind its choices, seeded from the clock at start-up.
struct EngineBook {
  OpeningBook file;
  BookRandom random;
};
extern EngineBook engine_book;

// Where the book table goes: the engine's print, the book tool's stdout, or
// the listener of the search that asks (a lambda holding it).
using BookOutput = std::function<void(const char* text)>;

// Looks up the position after every move of the list (legal moves of s),
// prints the table when any is in the book, and returns the chosen move or
// 0. The position of s is unchanged afterwards.
// The table's form: every column always, or, where the records hold no
// result but wins (a Polyglot import keeps only its weights, as wins), the
// played counts and their shares alone.
enum class BookTable { ALL_COLUMNS, WHAT_THE_BOOK_HAS };
Move choose_book_move(Position& s, const Move* moves, int count, const OpeningBook& book,
                      BookRandom& random, const BookOutput& out, BookTable form = BookTable::ALL_COLUMNS);

// The table for the position of s, over all its legal moves; the choice made
// is thrown away.
void show_book(Position& s, const OpeningBook& book, BookRandom& random, const BookOutput& out,
               BookTable form = BookTable::ALL_COLUMNS);
