#include "search/threads.h"

ThreadSlot thread_slots[MAX_THREADS];
Searcher searcher_pool[POOL_SIZE];
Searcher* search_searcher = &searcher_pool[0];
std::atomic<int> thread_count{1};
std::atomic<int> abort_search{0};
std::atomic<int> smp_lock{0};
