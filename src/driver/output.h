// The one output routine: standard output plus log.txt, behind the global
// spin lock so that lines from several search threads never interleave.
#pragma once
#include <atomic>
#include <cstdio>

#include "board/spin_lock.h"

extern std::atomic<int> global_lock;  // 0 free, 1 taken
extern bool log_on;
extern FILE* log_file;

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Creates log.txt empty (done once before the command loop starts).
void open_log_file(const char* path = "log.txt");
