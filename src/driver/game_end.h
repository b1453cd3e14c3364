// Whether the game on the board is over, and the search's cheaper draw rule.
#pragma once

class Searcher;

enum GameResult : int { RESULT_NONE = 0, RESULT_WHITE_WINS = 1, RESULT_BLACK_WINS = 2, RESULT_DRAW = 3 };

// Mate, stalemate, third repetition, fifty moves, bare material, in that
// order; prints the result line and returns its code (0: the game goes on).
int check_game_end(Searcher& s);

// The search scores a position as drawn after one repetition within the
// fifty-move window, or once the clock passes 100 plies.
bool is_draw(const Searcher& s);
