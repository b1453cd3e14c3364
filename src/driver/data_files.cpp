/*
 * Finds the engine's files and its log through the file system. Lookups use error_code overloads,
 * so a failed check counts as not found instead of throwing.
 */
#include "driver/data_files.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

std::string binary_folder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink writes no ending zero, so the length comes from n.
  std::string text(path, size_t(n));
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

std::string find_data_file(const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(name, error)) return name;
  const std::string beside = binary_folder();
  if (beside.empty()) return name;
  // For a binary in /usr/bin/ the second folder is /usr/bin/../share/talvern/.
  for (const std::string& folder : {beside, beside + "../share/talvern/"}) {
    const std::string path = folder + name;
    if (std::filesystem::exists(path, error)) return path;
  }
  return name;
}

std::string log_file_path() {
  std::error_code error;
  if (std::filesystem::exists("talvern.ini", error)) return "log.txt";
  std::string base;
  // A relative or empty XDG_STATE_HOME is passed over and HOME is tried.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') base = state;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.local/state";
  if (base.empty()) return {};
  const std::string folder = base + "/talvern";
  std::filesystem::create_directories(folder, error);
  // This check decides, whatever create_directories reported.
  if (!std::filesystem::is_directory(folder, error)) return {};
  return folder + "/log.txt";
}
