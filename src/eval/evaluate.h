// Static evaluation: the entry point and its two stand-alone steps.
#pragma once

class Searcher;

enum : int { EVAL_FULL = 0, EVAL_LAZY_ALLOWED = 1, EVAL_LAZY_ONLY = 2 };

// eval_flags bits of a PlyRecord.
enum : int { EVAL_FLAG_LAZY = 1, EVAL_FLAG_WHITE_KING_DANGER = 2, EVAL_FLAG_BLACK_KING_DANGER = 4 };

// Score of the position from the side to move's view; also fills the
// evaluation fields of the current PlyRecord.
int evaluate(Searcher& s, int mode);

// Material, imbalance and endgame scales; chooses eval_params. Both scales
// must be 8 on entry. Returns 1 when score is final (side to move's view),
// 0 when score is White minus Black and the evaluation goes on.
int eval_material(Searcher& s, int& score, int& white_scale, int& black_scale);

// Pawn structure and passed pawns, White minus Black, already scaled. Needs
// the pawn pass of the full evaluation; sets passed_files.
int eval_pawns(Searcher& s);
