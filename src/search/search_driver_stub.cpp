// Placeholder until the search lands.
#include "search/search_driver.h"
#include "search/search_stats.h"

SearchStats search_stats;
std::atomic<int> iteration_depth{0};
int search_start_time = 0;

Move find_best_move(Searcher&) { return 0; }
