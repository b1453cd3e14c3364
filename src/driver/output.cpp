#include "driver/output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdarg>
#include <string>

std::atomic<int> global_lock{0};
bool log_on = true;
FILE* log_file = nullptr;

namespace {
bool holding = false;
std::string held;
}  // namespace

namespace {

// log.txt, then log2.txt, log3.txt, ...: the k-th name of the log.
std::string log_name(const std::string& path, int k) {
  if (k == 1) return path;
  const size_t dot = path.rfind('.');
  const size_t cut = dot == std::string::npos || path.find('/', dot) != std::string::npos ? path.size() : dot;
  return path.substr(0, cut) + std::to_string(k) + path.substr(cut);
}

}  // namespace

// A GUI may start two engines in one folder (a player and an analyser). Each
// keeps an exclusive lock on its log for as long as it runs, and a log is
// emptied only once its lock is held, so a second engine never truncates or
// writes into the first one's file: it takes the next name no running engine
// holds. The lock goes with the process.
void open_log_file(const char* path) {
  for (int k = 1; k <= LOG_NAMES_TRIED; ++k) {
    const std::string name = log_name(path, k);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, 0) == 0) {
      log_file = fdopen(fd, "w");
      if (!log_file) close(fd);
      return;
    }
    close(fd);
  }
}

void print(const char* format, ...) {
  spin_lock(global_lock);
  va_list args;
  va_start(args, format);
  if (holding) {
    // Only before the first input line, outside any search: the text may
    // take its room.
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n > 0) {
      const size_t at = held.size();
      held.resize(at + size_t(n) + 1);
      std::vsnprintf(held.data() + at, size_t(n) + 1, format, args);
      held.resize(at + size_t(n));
    }
  } else {
    std::vfprintf(stdout, format, args);
  }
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

void hold_output() {
  spin_lock(global_lock);
  holding = true;
  spin_unlock(global_lock);
}

std::string take_held_output() {
  spin_lock(global_lock);
  holding = false;
  std::string text;
  text.swap(held);
  spin_unlock(global_lock);
  return text;
}

void release_held_output() {
  const std::string text = take_held_output();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
