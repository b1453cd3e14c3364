// What the command loop does to the game board: set-ups that cannot break
// the board routines, typed moves, take-backs, copies for a search.
#pragma once
#include <string>

#include "board/position.h"

// Plies the game record may hold: a search needs MAX_PLY records of room
// beyond the game, and pondering one more.
inline constexpr int GAME_HISTORY_LIMIT = MAX_HISTORY - MAX_PLY - 2;

// The set-ups of the game board. Each one that takes tells the search driver
// that a new position is on the board (note_new_position: fresh root scores,
// double time for the next move); the board routines themselves know nothing
// of the driver.
//
// set_game_position: from FEN fields (placement, side, castling, ep). A
// placement without exactly one king of each colour, with pawns on the first
// or last rank, or with the side not to move in check is refused (false,
// nothing changed); castling rights and an en-passant square that the men do
// not support are dropped by set_fen.
bool set_game_position(const std::string& fen);
void set_game_start_position();
void mirror_game();  // colours and side to move exchanged

// A word typed as a move: true when it was a legal move and has been played
// (game_result updated); false when it is not a legal move.
bool play_typed_move(const char* word);

// A word typed as a move, played without the game-end check and its result
// claim (UCI keeps no game result: the GUI judges the game). False when it is
// not a legal move; the caller keeps the game record from overflowing.
bool play_move_unjudged(const char* word);

// Plays a move of the engine on the game board and runs the game-end check.
void play_game_move(Move move);

// Takes back the last move of the game record, if any.
void take_back_game_move();

// Copies the game board into the search record, as the root of a search.
void copy_game_to_search();

// A move read from the hash table, checked against the legal moves of the
// position of s: the legal move it names, or 0 when it names none.
Move legal_table_move(Position& s, Move move);

// Prints every legal move of the game position, one per line.
void print_legal_moves();
