// Centipawn piece values and the piece-square table from which every side's
// running material-plus-position sum pcsq_score is kept.
#pragma once

extern int pcsq[16][128];            // [PieceCode][Square]: value + positional bonus
extern const int piece_cp_value[16];
void init_pcsq();
