// Games of the engine against itself at a small node budget per move, and
// the quiet positions they pass through, labelled with the game's result.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "position_file.h"

class Position;
class Searcher;

// The engine's set-up for in-process searches and evaluations: one search
// thread, its tables, no book, no protocol listener; the personality file
// personality/<name>.per in every phase. False with a message when the
// personality cannot be loaded.
bool init_search_engine(const std::string& personality, std::string& error);

// The engine prints through standard output (a game's end, for one): that
// goes to /dev/null from here on, and the stream returned writes to the real
// standard output, for the tool's own report.
std::FILE* quiet_engine_output();

// Loads the bitbase library from a folder (with its separator); what the
// games and the quiet test then use. False when it does not load.
bool load_bitbases(const std::string& folder);

// The quiescence score of the position of s, full window, side to move's
// view; s is left as it was.
int quiescence_score(Searcher& s);

// A position worth fitting on: not in check, not answered by the bitbases,
// and the quiescence search finds nothing better than the static evaluation.
bool is_quiet(Searcher& s);

// One game, number `game` of the run: its seed is derived from the run's, so
// the same run header plays the same game again. Kept positions are
// appended to out, their trailer is returned.
GameTrailer play_game(uint32_t game, const RunHeader& run, std::vector<PackedPosition>& out);

// One worker's share of a run: games worker, worker + workers, ... below
// run.games, into <folder>/part-<worker>.tpos. A file that is there already
// is resumed after its last complete game (its header must be this run's).
// Progress goes to stderr every `report_every` games. False with a message.
bool run_worker(const std::string& folder, const RunHeader& run, int report_every, std::string& error);
