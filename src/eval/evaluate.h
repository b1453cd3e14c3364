// Static evaluation entry point.
#pragma once

class Searcher;

enum : int { EVAL_FULL = 0, EVAL_LAZY_ALLOWED = 1, EVAL_LAZY_ONLY = 2 };

// Score of the position from the side to move's view; also fills the
// evaluation fields of the current PlyRecord.
int evaluate(Searcher& s, int mode);
