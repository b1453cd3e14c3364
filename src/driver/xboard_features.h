// What the xboard side offers a modern GUI once `gui_features` is on: the
// feature lines of its handshake, the settings dialog (option), the table
// memory (memory), the bitbase folder (egtpath), the root moves an analysis
// leaves out (exclude, include), and mate scores as XBoard reads them.
#pragma once
#include <string>

#include "board/types.h"
#include "search/search_request.h"

// XBoard's name for the bitbase format that the library in egbb/ reads.
inline constexpr const char* EGT_FORMAT = "scorpio";

// The feature lines that answer protover, ending with done=1.
void print_feature_lines();

// option NAME=VALUE (the words after `option`, joined by blanks): sets one
// setting of the dialog; unknown names and bad values get an error line.
void set_xboard_option(const std::string& text);

// Root lines every search reports (the MultiPV setting of the dialog).
int search_lines();

// memory N: all tables together in at most N megabytes. The evaluation
// caches keep their size while they take no more than a quarter of it; the
// main table gets the largest size that fits beside them.
void set_table_memory(int megabytes);

// Loads the bitbase library from folder (a separator is added when it lacks
// one) unless it is the one already loaded; false, the old one staying, when
// it cannot be loaded there.
bool set_bitbase_folder(std::string folder);

// Root moves left out of the analysis of the game position. The set empties
// whenever the game reaches another position.
// exclude/include take a move in coordinate notation or "all"; false for a
// word that is no legal move here.
bool exclude_root_move(const char* word);
bool include_root_move(const char* word);
// Puts the moves still allowed into the request's root filter; false when
// the set leaves no move at all (exclude all), so there is nothing to search.
bool apply_root_exclusions(SearchRequest& request);

// A score in XBoard's convention: centipawns, or 100000 + N for a mate in N
// moves (-100000 - N when mated), which XBoard shows as #N. A bitbase win
// whose distance is not exact stays a large centipawn score.
int xboard_score(int score);

// Coordinate text of a move (e2e4, e7e8q), which every GUI reads.
