// Placeholder until the search lands.
#include "search/search_driver.h"

Move find_best_move(Searcher&) { return 0; }
