/*
 * Turns the words of a UCI line into records without touching the engine. A line is split once,
 * and the three parsers then walk the resulting word list by index, starting after the command
 * word. They fail differently: position and setoption give a record whose valid flag stays false,
 * while go drops just the unusable words into rejected and keeps the rest. Numbers pass through
 * one strict reader, which the time reader wraps.
 */
#include "driver/uci_parse.h"

#include <cstdlib>

namespace {

// Has to hold every word parse_uci_go handles: one left out would be taken as the number of the
// keyword before it, or as a move of searchmoves.
constexpr const char* GO_KEYWORDS[] = {"wtime",    "btime",  "winc",  "binc",     "movestogo",
                                       "movetime", "depth",  "nodes", "infinite", "ponder",
                                       "searchmoves", "mate"};

bool is_go_keyword(const std::string& word) {
  for (const char* k : GO_KEYWORDS)
    if (word == k) return true;
  return false;
}

std::string join(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string text;
  for (size_t k = from; k < to; ++k) text += (k > from ? " " : "") + words[k];
  return text;
}

}  // namespace

std::vector<std::string> uci_words(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  constexpr const char* SPACE = " \t\r\n";
  for (;;) {
    at = line.find_first_not_of(SPACE, at);
    if (at == std::string::npos) break;
    size_t end = line.find_first_of(SPACE, at);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A clock of 0 counts as given, since the test is against UCI_NOT_GIVEN. Increments, movestogo and
// mate don't count.
bool uci_go_has_limit(const UciGo& go) {
  return go.wtime != UCI_NOT_GIVEN || go.btime != UCI_NOT_GIVEN || go.movetime != UCI_NOT_GIVEN ||
         go.depth != UCI_NOT_GIVEN || go.nodes != UCI_NOT_GIVEN;
}

bool uci_number(const std::string& word, int64_t& value) {
  size_t k = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (k == word.size()) return false;
  // Checked by hand because strtoll stops at the first odd character and would read "12x" as 12.
  // On false, value is left untouched.
  for (size_t j = k; j < word.size(); ++j)
    if (word[j] < '0' || word[j] > '9') return false;
  value = std::strtoll(word.c_str(), nullptr, 10);  // saturates on overflow
  return true;
}

bool uci_time_number(const std::string& word, int64_t& value) {
  const size_t point = word.find('.');
  if (point == std::string::npos) return uci_number(word, value);
  // Some GUIs send milliseconds with a fraction: the whole milliseconds count.
  const std::string whole = word.substr(0, point), fraction = word.substr(point + 1);
  // "5." and "1.2.3" fail here, the second because its fraction is "2.3".
  if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string::npos) return false;
  if (whole.empty() || whole == "-" || whole == "+") {
    value = 0;
    return true;
  }
  return uci_number(whole, value);
}

// An early return can leave startpos or fen already filled, so valid must be tested before the
// other fields are used.
UciPosition parse_uci_position(const std::vector<std::string>& words) {
  UciPosition p;
  size_t k = 1;
  if (k >= words.size()) {
    p.error = "position needs startpos or fen";
    return p;
  }
  if (words[k] == "startpos") {
    p.startpos = true;
    ++k;
  } else if (words[k] == "fen") {
    size_t first = ++k;
    while (k < words.size() && words[k] != "moves") ++k;
    size_t fields = k - first;
    if (fields < 2 || fields > 6) {
      p.error = "a FEN needs two to six fields: " + join(words, first, k);
      return p;
    }
    // The position itself is the first four fields; missing castling and
    // en-passant fields read as "-". The move number is not kept.
    p.fen = join(words, first, first + (fields < 4 ? fields : 4));
    for (size_t f = fields; f < 4; ++f) p.fen += " -";
    if (fields >= 5) {
      int64_t clock = 0;
      if (!uci_number(words[first + 4], clock) || clock < 0) {
        p.error = "bad halfmove clock: " + words[first + 4];
        return p;
      }
      // Capped while still 64 bits wide, as a saturated number would not fit an int.
      p.halfmove_clock = clock > 1000 ? 1000 : int(clock);
    }
    if (fields == 6) {
      int64_t number = 0;
      if (!uci_number(words[first + 5], number)) {
        p.error = "bad move number: " + words[first + 5];
        return p;
      }
    }
  } else {
    p.error = "position needs startpos or fen, not " + words[k];
    return p;
  }
  if (k < words.size()) {
    // Can only fail after startpos, because the FEN loop stops at "moves" or at the end.
    if (words[k] != "moves") {
      p.error = "expected moves, not " + words[k];
      return p;
    }
    p.moves.assign(words.begin() + long(k) + 1, words.end());
  }
  p.valid = true;
  return p;
}

// A repeated keyword overwrites its earlier number, while repeated searchmoves lists add up.
UciGo parse_uci_go(const std::vector<std::string>& words) {
  UciGo g;
  struct NumberField {
    const char* word;
    int64_t UciGo::*field;
    bool is_time;  // times may be 0 (a negative clock reads as 0); counts must be positive
  };
  const NumberField fields[] = {
      {"wtime", &UciGo::wtime, true},         {"btime", &UciGo::btime, true},
      {"winc", &UciGo::winc, true},           {"binc", &UciGo::binc, true},
      {"movestogo", &UciGo::movestogo, false}, {"movetime", &UciGo::movetime, true},
      {"depth", &UciGo::depth, false},        {"nodes", &UciGo::nodes, false},
      {"mate", &UciGo::mate, false},
  };
  for (size_t k = 1; k < words.size(); ++k) {
    const std::string& w = words[k];
    if (w == "infinite") {
      g.infinite = true;
      continue;
    }
    if (w == "ponder") {
      g.ponder = true;
      continue;
    }
    if (w == "searchmoves") {
      while (k + 1 < words.size() && !is_go_keyword(words[k + 1])) g.searchmoves.push_back(words[++k]);
      continue;
    }
    const NumberField* f = nullptr;
    for (const NumberField& nf : fields)
      if (w == nf.word) f = &nf;
    // The word after an unknown one is judged by itself, so "go foo 5" rejects "foo" and "5"
    // separately.
    if (!f) {
      g.rejected.push_back(w);
      continue;
    }
    // The number belongs to the keyword unless the next word is a keyword of
    // its own: "go wtime btime 100" loses wtime only.
    if (k + 1 >= words.size() || is_go_keyword(words[k + 1])) {
      g.rejected.push_back(w);
      continue;
    }
    const std::string& n = words[++k];
    int64_t v = 0;
    const bool read = f->is_time ? uci_time_number(n, v) : uci_number(n, v);
    if (!read || (!f->is_time && v <= 0)) {
      g.rejected.push_back(w + " " + n);
      continue;
    }
    // Raising negatives to 0 also keeps "wtime -1" from looking like UCI_NOT_GIVEN.
    g.*(f->field) = v < 0 ? 0 : v;
  }
  return g;
}

// The first "value" ends the name: "setoption name Move Overhead value 50" has value_at 4, giving
// "Move Overhead" and "50". A closing "value" with nothing behind it sets has_value with an empty
// text.
UciSetOption parse_uci_setoption(const std::vector<std::string>& words) {
  UciSetOption o;
  if (words.size() < 3 || words[1] != "name") return o;
  size_t value_at = 2;
  while (value_at < words.size() && words[value_at] != "value") ++value_at;
  if (value_at == 2) return o;
  o.name = join(words, 2, value_at);
  if (value_at < words.size()) {
    o.has_value = true;
    o.value = join(words, value_at + 1, words.size());
  }
  o.valid = true;
  return o;
}
