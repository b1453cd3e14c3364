// UCI command lines read into plain records. Nothing here touches the engine:
// the UCI commands check the records against the position and act on them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A number a `go` line did not give (or gave in a form that cannot be used).
inline constexpr int64_t UCI_NOT_GIVEN = -1;

// The words of a line: runs of blanks, tabs, carriage returns and newlines
// separate them (GUIs are allowed any whitespace between tokens).
std::vector<std::string> uci_words(const std::string& line);

// position startpos|fen F [moves m1 m2 ...]
struct UciPosition {
  bool valid = false;     // false: the line names no position; error says why
  bool startpos = false;
  std::string fen;        // placement, side, castling, en passant, blank-separated
  int halfmove_clock = 0; // fifth FEN field, 0 when absent
  std::vector<std::string> moves;  // as written; checked when they are played
  std::string error;
};
UciPosition parse_uci_position(const std::vector<std::string>& words);

// go [wtime N] [btime N] [winc N] [binc N] [movestogo N] [movetime N]
//    [depth N] [nodes N] [mate N] [infinite] [ponder] [searchmoves m1 m2 ...]
// Times are milliseconds, a fraction dropped (3048.8 reads as 3048); a
// negative clock (a GUI that runs late) reads as 0.
// Counts (movestogo, depth, nodes) must be positive.
struct UciGo {
  int64_t wtime = UCI_NOT_GIVEN, btime = UCI_NOT_GIVEN;
  int64_t winc = UCI_NOT_GIVEN, binc = UCI_NOT_GIVEN;
  int64_t movestogo = UCI_NOT_GIVEN, movetime = UCI_NOT_GIVEN;
  int64_t depth = UCI_NOT_GIVEN, nodes = UCI_NOT_GIVEN;
  int64_t mate = UCI_NOT_GIVEN;  // mate N: moves
  bool infinite = false, ponder = false;
  std::vector<std::string> searchmoves;
  std::vector<std::string> rejected;  // words that could not be used, in order
};
UciGo parse_uci_go(const std::vector<std::string>& words);
// Whether a go line limits the search by itself: a clock of either side, a
// move time, a depth or a node count. Without one a go searches until stop
// (mate N alone: until that mate is found), or, without the GUI features, on
// the engine's default clock.
bool uci_go_has_limit(const UciGo& go);

// setoption name N [value V]; names and values may hold blanks.
struct UciSetOption {
  bool valid = false;
  std::string name;
  bool has_value = false;
  std::string value;
};
UciSetOption parse_uci_setoption(const std::vector<std::string>& words);

// A whole word read as a decimal integer (optional sign); false for anything
// else. Values beyond 64 bits saturate.
bool uci_number(const std::string& word, int64_t& value);
// The same, or digits with a fractional part, which is dropped: "3048.8" and
// "3048.0" read as 3048, ".5" as 0.
bool uci_time_number(const std::string& word, int64_t& value);
