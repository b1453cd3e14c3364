// Standard algebraic notation, as PGN games write their moves: piece letter,
// disambiguation, capture mark, destination, promotion, check and mate marks.
#pragma once
#include "board/position.h"

enum SanStatus : int { SAN_OK = 0, SAN_NOT_A_MOVE = 1, SAN_ILLEGAL = 2, SAN_AMBIGUOUS = 3 };

// Finds the one legal move of s that text names (the position is
// unchanged). Capture marks and check or mate
// marks are read but not required to be right; castling may be written O-O
// or 0-0, promotions with or without "=".
SanStatus parse_san(Position& s, const char* text, Move& move);

// Writes the SAN of a legal move of s (at least 10 bytes): the shortest
// disambiguation, "x" for captures, "=Q" for promotions, "+" or "#".
void move_to_san(Position& s, Move move, char* out);
