// What the command loop does to the game board: set-ups that cannot break
// the board routines, typed moves, take-backs, copies for a search.
#pragma once
#include <string>

#include "board/position.h"

// The game record: every ply played since the set-up, for take-backs and the
// history listing. The game board itself keeps only the latest plies, enough
// for every repetition the draw rules can still count (fifty beyond 101 is a
// draw at any node), so a search copies little and always has room for its
// line. A game longer than any the 75-move rule allows keeps its latest
// GAME_RECORD_SIZE plies: take-backs reach that far back.
inline constexpr int GAME_RECORD_SIZE = 18000;
inline constexpr int BOARD_HISTORY_KEEP = 128;  // plies the board keeps when it drops older ones
inline constexpr int BOARD_HISTORY_HIGH = 256;  // plies the board may hold before it drops
static_assert(BOARD_HISTORY_KEEP > 101 && BOARD_HISTORY_HIGH + MAX_PLY + 2 < MAX_HISTORY);

// Plies played since the set-up, and the number of the oldest one whose
// record is still kept (0 unless the game outgrew the record).
int game_plies();
int game_record_first();
// The record of ply i, game_record_first() <= i < game_plies().
const HistoryEntry& game_record_entry(int i);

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
// A castling field the men do not fit is refused too; `why`, when given,
// then says what was wrong with it.
bool set_game_position(const std::string& fen, std::string* why = nullptr);
void set_game_start_position();
void mirror_game();  // colours and side to move exchanged

// A word typed as a move (coordinates, the king onto its own rook for
// castling, or O-O / O-O-O): true when it was a legal move and has been
// played (game_result updated); false when it is not a legal move.
bool play_typed_move(const char* word);
// The legal move a typed word names in the game position, 0 when none.
Move typed_game_move(const char* word);

// A word typed as a move, played without the game-end check and its result
// claim (UCI keeps no game result: the GUI judges the game). False when it is
// not a legal move.
bool play_move_unjudged(const char* word);

// Plays a move of the engine on the game board and runs the game-end check.
void play_game_move(Move move);

// Takes back the last move of the game record; false when the record holds
// none (nothing changes then).
bool take_back_game_move();

// Copies the game board into the search record, as the root of a search,
// and tells the search how many plies of the game lie before that board's
// history.
void copy_game_to_search();

// A move read from the hash table, checked against the legal moves of the
// position of s: the legal move it names, or 0 when it names none.
Move legal_table_move(Position& s, Move move);

// Prints every legal move of the game position, one per line.
void print_legal_moves();
