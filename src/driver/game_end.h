// Whether the game on the board is over. The search has its own, cheaper
// draw rule: Position::is_draw.
#pragma once

class Position;

enum GameResult : int { RESULT_NONE = 0, RESULT_WHITE_WINS = 1, RESULT_BLACK_WINS = 2, RESULT_DRAW = 3 };

// Mate, stalemate, third repetition, fifty moves, bare material, in that
// order; prints the result line and returns its code (0: the game goes on).
int check_game_end(Position& s);
