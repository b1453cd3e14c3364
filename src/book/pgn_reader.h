// Games from PGN text, one at a time: the tags a book needs (FEN, Result)
// and the main line's moves as written (SAN), with comments, variations,
// NAGs, annotation marks and move numbers taken out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum PgnResult : int { PGN_NO_RESULT = 0, PGN_WHITE_WINS = 1, PGN_BLACK_WINS = 2, PGN_DRAW = 3 };

struct PgnGame {
  int64_t number = 0;          // 1 for the first game of its file
  std::string fen;             // the FEN tag; empty for the usual start position
  int result = PGN_NO_RESULT;  // the Result tag, else the termination marker
  int result_tag = PGN_NO_RESULT;
  int result_marker = PGN_NO_RESULT;

  int move_count() const { return int(starts_.size()); }
  const char* move(int i) const { return text_.data() + starts_[size_t(i)]; }
  void add_move(const char* p, size_t n);
  void clear();

 private:
  std::string text_;              // the moves, each ended by a zero byte
  std::vector<uint32_t> starts_;  // where each move begins in text_
};

class PgnReader {
 public:
  PgnReader() = default;
  ~PgnReader();
  PgnReader(const PgnReader&) = delete;
  PgnReader& operator=(const PgnReader&) = delete;

  bool open(const char* path);       // false when the file cannot be opened
  void open_text(std::string text);  // reads games from a text instead
  // The next game; false when no game is left (or reading failed).
  bool next_game(PgnGame& game);
  bool read_failed() const { return read_failed_; }

 private:
  bool read_line();
  void scan_tags(PgnGame& game);
  bool scan_movetext(PgnGame& game, bool& seen);
  void take_word(PgnGame& game, const char* w, size_t n, bool& ended);

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;  // unread bytes of buffer_
  bool at_eof_ = true;
  bool read_failed_ = false;
  bool first_line_ = true;

  const char* line_ = nullptr;
  size_t line_length_ = 0;
  size_t pos_ = 0;
  bool have_line_ = false;
  bool fresh_line_ = false;  // nothing of the current line scanned yet

  bool in_comment_ = false;  // inside { } across lines
  int depth_ = 0;            // nesting of ( ) variations
  int64_t games_ = 0;
};
