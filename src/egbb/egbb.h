// The bitbase library's two entry points, loaded by the engine with dlopen.
//
// Files: one per ending, "<name>.egbb" (kqkr.egbb, kpk.egbb, ...) in the
// folder handed to load_egbb_5men; made by `make bitbases`.
//
// Arguments of probe_egbb_5men: side to move (0 White, 1 Black), the two
// kings' squares, then three (piece, square) slots.  Squares are 0..63
// (a1 = 0, h8 = 63); pieces are the engine's codes 2..6 for the White queen,
// rook, bishop, knight, pawn and 8..12 for the Black ones, 0 for an empty slot
// (its square must still be 0..63 and is ignored).
//
// Result, from the side to move's view:
//   99999      no answer: no table for this material (five men, for now), its
//              file missing or damaged, or a malformed position (square or
//              piece out of range, two men on one square, side other than
//              0 or 1, kings touching, a pawn on the first or last rank, the
//              side not to move in check).
//   0          draw.
//   win in d plies (d = distance to mate, odd):
//      10000 - 100 * d      while that is above 7200 (d <= 27): a short
//                           bitbase mate shows exactly as the search's own
//                           mate score for it;
//      7299 - (d - 28)      for d >= 28: still falling with every ply, so the
//                           engine always prefers the quicker mate, but never
//                           below 7200, so the search's correction of
//                           100 * (ply + 1), at most 7000 for its 70-ply stack,
//                           keeps a win a win.  Every 3- and 4-man distance
//                           lies within 127 plies, where this rule is strict;
//                           longer ones would stay at 7200.
//   loss in d plies (d even, 0 = mated now): the negation of the same rule.
//
// An en-passant right is not part of a position: a probe right after a double
// pawn push answers as if the capture were not possible.
//
// load_egbb_5men(path, cache_size, load_type): path is the folder (a missing
// trailing separator is added).  Every file present is checked by its header and
// mapped read-only; its checksum is checked at its first probe, and a file
// that fails either test leaves its ending unanswered.  load_type 0 maps the
// files only, paging them in on demand; any other value (the default is 1)
// also reads tables in at once, smallest first, while their total stays within
// cache_size bytes, so the small, often probed endings are resident from the
// start.  A second call replaces the tables loaded by the first; it must not
// run while another thread probes.
//
// Probes only read memory that the load set up, so any number of threads may
// probe at once without a lock.
#pragma once

#define EGBB_EXPORT extern "C" __attribute__((visibility("default")))

EGBB_EXPORT void load_egbb_5men(char* path, int cache_size, int load_type);
EGBB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1,
                                int square1, int piece2, int square2, int piece3,
                                int square3);
