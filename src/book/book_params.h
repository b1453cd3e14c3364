// Opening-book tunables in one place.
#pragma once

// The book is asked while the game is at most this many plies beyond the
// last book move or the last set-up.
inline constexpr int BOOK_PLY_WINDOW = 6;

// The random term that decides between close book moves: 0 to this many
// points on top of a move's sortv.
inline constexpr int BOOK_RANDOM_SPAN = 5;

// learn given to every record the book tool writes. sortv is
// learn * played * score / (total * 100), so with 100 it is the move's share
// of the games in percent times its score fraction: a move played in 40% of
// the games scoring 55% gets 22, and the random term of 0 to 5 decides only
// between moves that close.
inline constexpr int BOOK_DEFAULT_LEARN = 100;

// talvern-book build: plies of each game that enter the book, and the games
// a position needs to be kept.
inline constexpr int BOOK_DEFAULT_MAX_PLY = 24;
inline constexpr int BOOK_DEFAULT_MIN_GAMES = 2;

// Largest count a record holds.
inline constexpr int BOOK_COUNT_MAX = 65535;
