// The one output routine: standard output plus log.txt, behind the global
// spin lock so that lines from several search threads never interleave.
#pragma once
#include <atomic>
#include <cstdio>
#include <string>

#include "board/spin_lock.h"

extern std::atomic<int> global_lock;  // 0 free, 1 taken
extern bool log_on;
extern FILE* log_file;

void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Creates log.txt empty (done once before the command loop starts). While
// another running engine holds log.txt, the log is log2.txt, or the next
// free one of the first LOG_NAMES_TRIED names.
inline constexpr int LOG_NAMES_TRIED = 16;
void open_log_file(const char* path = "log.txt");

// Start-up output waits until the session's first line says which protocol
// speaks: a UCI session prints nothing before its id lines. While held,
// print writes to the log as ever and keeps the standard-output text.
void hold_output();
// Ends the hold and returns what was held.
std::string take_held_output();
// Ends the hold and writes what was held to standard output as it was.
void release_held_output();
