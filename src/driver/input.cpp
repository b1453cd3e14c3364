#include "driver/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "board/searcher.h"
#include "driver/engine.h"
#include "driver/output.h"
#include "driver/time_control.h"
#include "search/search_driver.h"
#include "search/search_stats.h"

namespace {

// Bytes read from fd 0 that no one has taken yet. The search's poll and the
// command loop never run at the same time, so no lock guards it.
std::string input_buffer;
bool input_ended = false;

// One read of whatever is waiting; false at end of input or on a read error.
bool fill_buffer() {
  char chunk[4096];
  for (;;) {
    ssize_t got = read(0, chunk, sizeof chunk);
    if (got > 0) {
      input_buffer.append(chunk, size_t(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    input_ended = true;
    return false;
  }
}

bool take_line(std::string& line) {
  size_t end = input_buffer.find('\n');
  if (end == std::string::npos) return false;
  line.assign(input_buffer, 0, end + 1);
  input_buffer.erase(0, end + 1);
  return true;
}

void print_status(const Searcher& s, int elapsed) {
  const PlyRecord& root = s.stack[0];
  int count = root.count;
  int current = root.current;
  if (count < 0 || count > MAX_MOVES) count = 0;
  int left = count - current - 1;
  if (left < 0) left = 0;
  char text[16] = "";
  if (root.current_move) move_to_text(root.current_move, text);
  print("stat01: %d %llu %d %d %d %s\n", elapsed / 10,
        (unsigned long long)search_stats.nodes.load(std::memory_order_relaxed),
        iteration_depth.load(std::memory_order_relaxed), left, count, text);
}

}  // namespace

int input_available() {
  if (input_ended) return 1;
  pollfd fd{0, POLLIN, 0};
  int ready = poll(&fd, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : 1;
  return ready > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
}

void check_input(Searcher& s) {
  int elapsed = now_ms() - search_start_time;
  if (input_available()) {
    if (input_ended || !fill_buffer()) {
      abort_search.store(1, std::memory_order_relaxed);
      return;
    }
    // Only whole lines count; an incomplete tail waits for its newline.
    // Input kept from an earlier search of the same command list may still
    // wait: only a line read now decides whether this search stops.
    std::string line;
    bool kept = false;
    while (take_line(line)) {
      if (line[0] == '.') {
        print_status(s, elapsed);
      } else {
        pending_text += line;
        pending_input = kept = true;
      }
    }
    if (kept) abort_search.store(1, std::memory_order_relaxed);
    return;
  }
  if (poll_time_exceeded(time_control, elapsed, root_score, prev_score, engine_side))
    abort_search.store(1, std::memory_order_relaxed);
}

bool read_input_line(std::string& line) {
  while (!take_line(line)) {
    if (input_ended || !fill_buffer()) {
      if (input_buffer.empty()) return false;
      line = input_buffer + "\n";
      input_buffer.clear();
      return true;
    }
  }
  return true;
}

void reset_input_buffer() {
  input_buffer.clear();
  input_ended = false;
}
