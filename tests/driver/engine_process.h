// Test helpers that run the real engine: a temporary working folder with its
// own files, and a child process with piped standard input and output.
// Header-only so that any test folder can include it.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "default_personality.h"

namespace talvern_test {

// How much longer the engine takes to answer in a sanitizer build, for the
// few tests that bound an answer's delay.
#ifdef TALVERN_SANITIZED
inline constexpr int SLOWDOWN = 5;
#else
inline constexpr int SLOWDOWN = 1;
#endif

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvern_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file (creating its folder), replacing any older one.
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = file(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

 private:
  std::string path_;
};

// The usual start-up files in folder: a talvern.ini that selects the test
// personality (the shipped default, built in), then the lines in more_ini.
inline void write_test_setup(const TempFolder& folder, const std::string& more_ini = "") {
  folder.write("talvern.ini", "personality test\n" + more_ini);
  folder.write("personality/test.per", DEFAULT_PERSONALITY_TEXT);
}

// The same under the shipped name, for tests that judge the engine's real
// play.
inline void write_default_setup(const TempFolder& folder, const std::string& more_ini = "") {
  folder.write("personality/default.per", DEFAULT_PERSONALITY_TEXT);
  folder.write("talvern.ini", "personality default\n" + more_ini);
}

// The engine as a child process. Output is collected as it is read; the
// waits take generous timeouts and never depend on the machine's speed.
class EngineProcess {
 public:
  EngineProcess() = default;
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;
  ~EngineProcess() { kill(); }

  bool start(const std::string& binary, const std::string& folder,
             const std::vector<std::string>& args = {}) {
    signal(SIGPIPE, SIG_IGN);  // a dead engine must fail a test, not end it
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      close(in_pipe[0]); close(in_pipe[1]); close(out_pipe[0]); close(out_pipe[1]);
      if (chdir(folder.c_str()) != 0) _exit(127);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(binary.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_engine_ = in_pipe[1];
    from_engine_ = out_pipe[0];
    return true;
  }

  // Writes text as it is (no newline added), reading the engine's output
  // meanwhile so that neither side can block the other on a full pipe.
  // False when the engine is gone or stops reading for the whole timeout.
  bool write(const std::string& text, int timeout_ms = 30000) {
    auto deadline = now() + timeout_ms;
    size_t done = 0;
    while (to_engine_ >= 0 && done < text.size()) {
      pollfd fds[2] = {{to_engine_, POLLOUT, 0}, {from_engine_, POLLIN, 0}};
      int wait = int(deadline - now());
      if (wait <= 0 || poll(fds, from_engine_ >= 0 ? 2 : 1, wait) <= 0) return false;
      if (fds[0].revents & (POLLERR | POLLHUP)) return false;
      if (fds[0].revents & POLLOUT) {
        ssize_t n = ::write(to_engine_, text.data() + done, std::min<size_t>(text.size() - done, 4096));
        if (n <= 0) return false;
        done += size_t(n);
      }
      if (from_engine_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) read_some(0, true);
    }
    return done == text.size();
  }
  bool send(const std::string& line) { return write(line + "\n"); }

  // Sends lines, then a marker command whose answer shows they were all run;
  // the output since the last exchange, less that answer.
  std::string exchange(const std::string& lines) {
    const std::string marker_answer = "pht 65536\n";
    write(lines + "pht 1\n");
    EXPECT_TRUE(wait_for(marker_answer));
    std::string out = output_.substr(exchanged_);
    exchanged_ = output_.size();
    return out.substr(0, out.size() - marker_answer.size());
  }

  void close_input() {
    if (to_engine_ >= 0) close(to_engine_);
    to_engine_ = -1;
  }

  // Waits until the output after the last mark holds needle; the mark then
  // moves past it. False on timeout or when the engine's output ends first.
  bool wait_for(const std::string& needle, int timeout_ms = 30000) {
    auto deadline = now() + timeout_ms;
    for (;;) {
      size_t at = output_.find(needle, mark_);
      if (at != std::string::npos) {
        mark_ = at + needle.size();
        return true;
      }
      if (!read_some(int(deadline - now()))) return false;
    }
  }

  // Reads until the engine closes its output and exits; its exit status, or
  // -1 on timeout (the engine is then killed).
  int wait_exit(int timeout_ms = 30000) {
    auto deadline = now() + timeout_ms;
    while (from_engine_ >= 0)
      if (!read_some(int(deadline - now())) && from_engine_ >= 0) {
        kill();
        return -1;
      }
    int status = 0;
    for (;;) {
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (r < 0 || now() > deadline) {
        kill();
        return -1;
      }
      usleep(10000);
    }
  }

  bool running() {
    if (pid_ <= 0) return false;
    int status;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

  void kill() {
    close_input();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (from_engine_ >= 0) close(from_engine_);
    from_engine_ = -1;
  }

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  // Output after the last wait_for mark.
  std::string unread() const { return output_.substr(mark_); }

 private:
  static long long now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  // One read with a timeout; false on timeout or end of output.
  bool read_some(int timeout_ms, bool ready = false) {
    if (from_engine_ < 0 || (timeout_ms <= 0 && !ready)) return false;
    pollfd fd{from_engine_, POLLIN, 0};
    if (!ready && poll(&fd, 1, timeout_ms) <= 0) return false;
    char chunk[4096];
    ssize_t n = read(from_engine_, chunk, sizeof chunk);
    if (n <= 0) {
      close(from_engine_);
      from_engine_ = -1;
      return false;
    }
    output_.append(chunk, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;
  std::string output_;
  size_t mark_ = 0;
  size_t exchanged_ = 0;  // output taken by exchange so far
};

// Runs the engine once in folder on a whole script (standard input closed
// after it) and returns everything it printed.
inline std::string run_script(const std::string& folder, const std::string& script,
                              const std::vector<std::string>& args = {}, int* exit_code = nullptr) {
  EngineProcess engine;
  if (!engine.start(TALVERN_BINARY, folder, args)) return "<could not start>";
  engine.write(script);
  engine.close_input();
  int code = engine.wait_exit();
  if (exit_code) *exit_code = code;
  // Test folders hold no bitbase library, so every start-up says so once;
  // the tests of that line read the raw output of an EngineProcess.
  std::string out = engine.output();
  const std::string no_library = "EgbbProbe not Loaded!\n";
  size_t at = out.find(no_library);
  if (at != std::string::npos) out.erase(at, no_library.size());
  return out;
}

}  // namespace talvern_test
