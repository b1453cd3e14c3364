#include "driver/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "search/searcher.h"
#include "driver/engine.h"
#include "driver/output.h"
#include "search/search_driver.h"

HeldInput held_input;

namespace {

// Bytes read from fd 0 that no one has taken yet. The search's poll and the
// command loop never run at the same time, so no lock guards it.
std::string input_buffer;
constexpr size_t INPUT_RESERVE = 8192;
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

// A complete line that the command loop has not taken yet waits as much as
// bytes on the descriptor do: one read may bring several lines at once.
bool buffered_line_waiting() { return input_buffer.find('\n') != std::string::npos; }

}  // namespace

void init_input() {
  // Room for any ordinary burst of input, so that a search which takes in a
  // few lines allocates nothing.
  input_buffer.reserve(INPUT_RESERVE);
  held_input.pending_text.reserve(INPUT_RESERVE);
}

int input_available() {
  if (input_ended || buffered_line_waiting()) return 1;
  pollfd fd{0, POLLIN, 0};
  int ready = poll(&fd, 1, 0);
  if (ready < 0) return errno == EINTR ? 0 : 1;
  return ready > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) ? 1 : 0;
}

namespace {

// Whether text holds a complete line whose first word is quit.
bool holds_quit_line(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // an incomplete tail is no command yet
    size_t word = text.find_first_not_of(" \r", at);
    if (word < end && text.compare(word, 4, "quit") == 0 &&
        (word + 4 == end || text[word + 4] == ' ' || text[word + 4] == '\r'))
      return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

bool batch_interrupted() {
  pollfd fd{0, POLLIN, 0};
  if (!input_ended && poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) fill_buffer();
  return input_ended || holds_quit_line(held_input.pending_text) || holds_quit_line(input_buffer);
}

bool input_waiting() { return held_input.pending_input || buffered_line_waiting(); }

void begin_search_input() { held_input.offered = 0; }

namespace {

// Hands each held line the running search has not seen yet to the listener,
// oldest first. A line it answers leaves the queue; the others stay in their
// place for the command loop. True when one of them stops the search.
bool offer_held_lines(const SearchStatus& status, std::string& line, SearchRun& run) {
  std::string& held = held_input.pending_text;
  bool stop = false;
  while (held_input.offered < held.size()) {
    const size_t at = held_input.offered;
    size_t end = held.find('\n', at);
    end = end == std::string::npos ? held.size() : end + 1;
    line.assign(held, at, end - at);
    InputAction action = run.listener.on_search_input(line, status, run);
    if (action == InputAction::ANSWERED) {
      held.erase(at, end - at);
      continue;
    }
    if (action == InputAction::STOP) stop = true;
    held_input.offered = end;
  }
  held_input.pending_input = !held.empty();
  return stop;
}

}  // namespace

PollAnswer check_input(SearchRun& run) {
  // Everything not yet run waits for every search, however the search was
  // started: the held lines first, since they came first, then what is new.
  const bool unseen = held_input.offered < held_input.pending_text.size();
  const bool fresh = input_available() != 0;
  if (!unseen && !fresh) return PollAnswer::NOTHING_WAITING;
  // Lines already buffered are taken first; the descriptor is read only
  // when none is complete, so the read never blocks.
  if (fresh && !buffered_line_waiting() && (input_ended || !fill_buffer())) return PollAnswer::STOP;
  // Only whole lines count; an incomplete tail waits for its newline. The
  // protocol says what each line does to the search.
  const SearchStatus status = search_status(run);
  static std::string line;  // one poller at a time; its room is kept
  if (line.capacity() < INPUT_RESERVE) line.reserve(INPUT_RESERVE);
  bool stop = offer_held_lines(status, line, run);
  while (take_line(line)) {
    InputAction action = run.listener.on_search_input(line, status, run);
    if (action == InputAction::ANSWERED) continue;
    held_input.pending_text += line;
    held_input.pending_input = true;
    held_input.offered = held_input.pending_text.size();
    if (action == InputAction::STOP) stop = true;
  }
  return stop ? PollAnswer::STOP : PollAnswer::GO_ON;
}

bool take_held_line(std::string& line) {
  if (!held_input.pending_input) return false;
  std::string& held = held_input.pending_text;
  size_t end = held.find('\n');
  end = end == std::string::npos ? held.size() : end + 1;
  line.assign(held, 0, end);
  held.erase(0, end);
  held_input.offered = held_input.offered > end ? held_input.offered - end : 0;
  held_input.pending_input = !held.empty();
  return true;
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
