#include "driver/output.h"

#include <cstdarg>

std::atomic<int> global_lock{0};
bool log_on = true;
FILE* log_file = nullptr;

void open_log_file(const char* path) { log_file = std::fopen(path, "w"); }

void print(const char* format, ...) {
  spin_lock(global_lock);
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
  if (log_on && log_file) {
    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fflush(log_file);
  }
  spin_unlock(global_lock);
}

void print_log(const char* format, ...) {
  spin_lock(global_lock);
  if (log_on && log_file) {
    va_list args;
    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fflush(log_file);
  }
  spin_unlock(global_lock);
}
