/*
 * Splits a PGN text into games, keeping the FEN, the result and the main-line move words, without
 * checking that the moves are legal. next_game pulls lines from read_line, gives those opening
 * with a bracket to scan_tags and others to scan_movetext, which passes words outside comments and
 * variations to take_word. A line can outlive a call: have_line_, fresh_line_ and pos_ let the
 * next call go on with the rest of it. line_ points into buffer_, so a line must be finished
 * before read_line moves the data.
 */
#include "book/pgn_reader.h"

#include <cstring>

namespace {

constexpr size_t READ_CHUNK = 1 << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// strchr also finds the closing zero of its list, so without the test a zero byte would count as a
// word end. scan_movetext would then take an empty word there and not move on.
bool ends_word(char c) { return is_blank(c) || (c != '\0' && std::strchr("{}();$", c) != nullptr); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int result_of(const char* w, size_t n) {
  auto is = [&](const char* text) { return n == std::strlen(text) && std::memcmp(w, text, n) == 0; };
  if (is("1-0")) return PGN_WHITE_WINS;
  if (is("0-1")) return PGN_BLACK_WINS;
  if (is("1/2-1/2") || is("\xC2\xBD-\xC2\xBD")) return PGN_DRAW;
  return -1;
}

}  // namespace

// Words lie end to end in text_, each closed by a zero byte; starts_ holds offsets because
// appending can move the text.
void PgnGame::add_move(const char* p, size_t n) {
  starts_.push_back(uint32_t(text_.size()));
  text_.append(p, n);
  text_.push_back('\0');
}

void PgnGame::clear() {
  number = 0;
  fen.clear();
  result = result_tag = result_marker = PGN_NO_RESULT;
  text_.clear();
  starts_.clear();
}

PgnReader::~PgnReader() {
  if (file_) std::fclose(file_);
}

bool PgnReader::open(const char* path) {
  file_ = std::fopen(path, "rb");
  if (!file_) return false;
  buffer_.resize(READ_CHUNK);
  begin_ = end_ = 0;
  at_eof_ = false;
  return true;
}

// at_eof_ is set at once, so read_line works through the buffer and does not touch file_.
void PgnReader::open_text(std::string text) {
  buffer_.assign(text.begin(), text.end());
  begin_ = 0;
  end_ = buffer_.size();
  at_eof_ = true;
}

bool PgnReader::read_line() {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const void* newline = begin_ < end_ ? std::memchr(start, '\n', end_ - begin_) : nullptr;
    if (newline || (at_eof_ && begin_ < end_)) {
      const char* stop = newline ? static_cast<const char*>(newline) : buffer_.data() + end_;
      line_ = start;
      line_length_ = size_t(stop - start);
      begin_ = size_t(stop - buffer_.data()) + (newline ? 1 : 0);
      if (line_length_ > 0 && line_[line_length_ - 1] == '\r') line_length_--;
      if (first_line_ && line_length_ >= 3 && std::memcmp(line_, "\xEF\xBB\xBF", 3) == 0) {
        line_ += 3;  // a byte-order mark
        line_length_ -= 3;
      }
      first_line_ = false;
      return true;
    }
    if (at_eof_) return false;
    // Keep the partial line, make room (a line longer than the buffer
    // doubles it) and read on.
    if (end_ > begin_) std::memmove(buffer_.data(), start, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // Some room must be free, or fread would be asked for 0 bytes and its 0 would look like the
    // end of the file. With 600000 bytes kept of 1048576, 448576 are free, less than 524288, so
    // the buffer doubles.
    if (buffer_.size() - end_ < READ_CHUNK / 2) buffer_.resize(buffer_.size() * 2);
    size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
      at_eof_ = true;
      if (std::ferror(file_)) read_failed_ = true;
    }
  }
}

// [Name "value"] pairs, several to a line if need be; in a value a
// backslash makes the next character plain.
void PgnReader::scan_tags(PgnGame& game) {
  const char* p = line_;
  const char* end = line_ + line_length_;
  std::string value;
  while (p < end) {
    while (p < end && *p != '[') p++;
    if (p == end) return;
    p++;
    while (p < end && is_blank(*p)) p++;
    const char* name = p;
    while (p < end && !is_blank(*p) && *p != '"' && *p != ']') p++;
    size_t name_length = size_t(p - name);
    while (p < end && is_blank(*p)) p++;
    if (p == end || *p != '"') continue;
    p++;
    value.clear();
    while (p < end && *p != '"') {
      if (*p == '\\' && p + 1 < end) p++;
      value.push_back(*p++);
    }
    if (p < end) p++;
    auto named = [&](const char* tag) {
      return name_length == std::strlen(tag) && std::memcmp(name, tag, name_length) == 0;
    };
    if (named("FEN")) {
      game.fen = value;
    } else if (named("Result")) {
      int r = result_of(value.data(), value.size());
      game.result_tag = r < 0 ? PGN_NO_RESULT : r;
    }
  }
}

// Sorts one main-line word into a result, something to ignore, or a move. Results are tested
// first, since "1-0" would otherwise be stored as a move. "12...Nf6" loses its digits, then its
// dots, and "Nf6" is stored. The word must have at least one character, as w[0] is read untested.
void PgnReader::take_word(PgnGame& game, const char* w, size_t n, bool& ended) {
  if (n == 1 && w[0] == '*') {
    ended = true;
    return;
  }
  if (int r = result_of(w, n); r >= 0) {
    game.result_marker = r;
    ended = true;
    return;
  }
  // Move numbers: "12", "12." and "12..." alone or stuck to the move.
  if (is_digit(w[0]) && !(n >= 3 && std::memcmp(w, "0-0", 3) == 0)) {
    size_t k = 0;
    while (k < n && is_digit(w[k])) k++;
    if (k == n) return;
    if (w[k] == '.') {
      w += k;
      n -= k;
    }
  }
  while (n > 0 && w[0] == '.') {
    w++;
    n--;
  }
  if (n == 0) return;
  // Annotation marks written apart from the move ("!?", "??"), and "e.p.".
  size_t marks = 0;
  while (marks < n && (w[marks] == '!' || w[marks] == '?')) marks++;
  if (marks == n) return;
  if (n == 4 && std::memcmp(w, "e.p.", 4) == 0) return;
  game.add_move(w, n);
}

// Scans the movetext of the current line from pos_; true when a termination
// marker at the outer level ended the game (pos_ is then just past it).
bool PgnReader::scan_movetext(PgnGame& game, bool& seen) {
  while (pos_ < line_length_) {
    if (in_comment_) {
      const void* close = std::memchr(line_ + pos_, '}', line_length_ - pos_);
      if (!close) {
        pos_ = line_length_;
        break;
      }
      pos_ = size_t(static_cast<const char*>(close) - line_) + 1;
      in_comment_ = false;
      continue;
    }
    char c = line_[pos_];
    if (is_blank(c)) {
      pos_++;
      continue;
    }
    seen = true;
    switch (c) {
      case '{': in_comment_ = true; pos_++; continue;
      case ';': pos_ = line_length_; continue;  // comment to the end of the line
      case '(': depth_++; pos_++; continue;
      case ')': if (depth_ > 0) depth_--; pos_++; continue;
      case '}': pos_++; continue;  // a stray closing brace
      case '$':  // NAG
        pos_++;
        while (pos_ < line_length_ && is_digit(line_[pos_])) pos_++;
        continue;
      default: break;
    }
    size_t start = pos_;
    while (pos_ < line_length_ && !ends_word(line_[pos_])) pos_++;
    // pos_ is already past the word, so a "1-0" inside a variation is dropped and does not end the
    // game.
    if (depth_ > 0) continue;  // moves of a variation
    bool ended = false;
    take_word(game, line_ + start, pos_ - start, ended);
    if (ended) return true;
  }
  return false;
}

bool PgnReader::next_game(PgnGame& game) {
  game.clear();
  bool tags = false, movetext = false;
  auto finish = [&] {
    game.number = ++games_;
    // The tag wins when it names a result; with [Result "*"] and 1-0 after the moves, the marker
    // makes it a White win.
    game.result = game.result_tag != PGN_NO_RESULT ? game.result_tag : game.result_marker;
    return true;
  };
  for (;;) {
    if (!have_line_) {
      if (!read_line()) {
        in_comment_ = false;
        depth_ = 0;
        // The last game may lack a marker. It counts if a tag or some movetext was seen, so blank
        // lines at the end make no game.
        return (tags || movetext) ? finish() : false;
      }
      have_line_ = true;
      pos_ = 0;
      fresh_line_ = true;
    }
    // Tags and escape lines are looked for at the start of a line and outside a comment, so a "["
    // in a comment running over several lines does not begin a game.
    if (fresh_line_ && !in_comment_) {
      if (line_length_ > 0 && line_[0] == '%') {  // escape line
        have_line_ = false;
        continue;
      }
      size_t k = 0;
      while (k < line_length_ && is_blank(line_[k])) k++;
      if (k < line_length_ && line_[k] == '[') {
        // Tags after movetext begin the next game; the line waits for it.
        if (movetext) return finish();
        // An unclosed "(" in the game before would otherwise hide this game's moves.
        depth_ = 0;
        scan_tags(game);
        tags = true;
        have_line_ = false;
        continue;
      }
    }
    // What is left of this line is movetext, also for the next call if a marker ends the game
    // here: "1-0 1. e4" is split into two games.
    fresh_line_ = false;
    if (scan_movetext(game, movetext)) {
      depth_ = 0;
      return finish();
    }
    have_line_ = false;
  }
}
