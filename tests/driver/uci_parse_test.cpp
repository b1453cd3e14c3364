// UCI lines read into records: what each word becomes, and what is refused.
#include "driver/uci_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The carriage return of a CRLF line counts as whitespace, so the last word comes out as "100"
// without it. A blank line gives an empty list, not a list holding one empty word.
TEST(UciParse, WordsSplitAtAnyWhitespace) {
  EXPECT_EQ(uci_words("  go\twtime  100\r\n"), (Words{"go", "wtime", "100"}));
  EXPECT_EQ(uci_words(" \t\r\n"), Words{});
}

TEST(UciParse, Positions) {
  struct Case {
    const char* line;
    bool valid, startpos;
    const char* fen;
    int halfmove;
    Words moves;
  } cases[] = {
      {"position startpos", true, true, "", 0, {}},
      {"position startpos moves", true, true, "", 0, {}},
      {"position startpos moves e2e4 e7e5", true, true, "", 0, {"e2e4", "e7e5"}},
      {"position fen 4k3/8/8/8/8/8/8/4K3 b - - 12 40 moves e8d8", true, false,
       "4k3/8/8/8/8/8/8/4K3 b - -", 12, {"e8d8"}},
      // Short FENs: castling and en passant read as "-".
      {"position fen 4k3/8/8/8/8/8/8/4K3 w", true, false, "4k3/8/8/8/8/8/8/4K3 w - -", 0, {}},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999 1", true, false, "4k3/8/8/8/8/8/8/4K3 w - -",
       1000, {}},
      {"position", false, false, "", 0, {}},
      {"position fen", false, false, "", 0, {}},
      {"position fen 4k3/8/8/8/8/8/8/4K3 moves e1e2", false, false, "", 0, {}},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - x 1", false, false, "", 0, {}},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 7", false, false, "", 0, {}},
      {"position startpos e2e4", false, false, "", 0, {}},
      {"position somewhere", false, false, "", 0, {}},
  };
  for (const Case& c : cases) {
    UciPosition p = parse_uci_position(uci_words(c.line));
    EXPECT_EQ(p.valid, c.valid) << c.line;
    // Ties the two fields together: a refused line must carry an error text, and an accepted one
    // must leave it empty.
    EXPECT_EQ(p.valid, p.error.empty()) << c.line;
    // The remaining columns of a refused row are fillers and are not compared, so no test here
    // fixes what those fields hold after a refusal.
    if (!c.valid) continue;
    EXPECT_EQ(p.startpos, c.startpos) << c.line;
    // The FEN keeps its first four fields only. From "b - - 12 40" the text ends at "b - -", the
    // 12 goes to halfmove_clock, and no field checked here holds the 40.
    EXPECT_EQ(p.fen, c.fen) << c.line;
    // A huge count is capped, not refused: 99999 reads as 1000. A count that is no number, like
    // the "x" row, makes the whole position invalid.
    EXPECT_EQ(p.halfmove_clock, c.halfmove) << c.line;
    EXPECT_EQ(p.moves, c.moves) << c.line;
  }
}

TEST(UciParse, GoReadsEveryLimit) {
  UciGo g = parse_uci_go(uci_words(
      "go wtime 300000 btime -20 winc 2000 binc 0 movestogo 40 movetime 5000 depth 9 nodes "
      "123456789012 infinite ponder searchmoves e2e4 g1f3"));
  EXPECT_EQ(g.wtime, 300000);
  EXPECT_EQ(g.btime, 0);  // a late GUI's negative clock
  EXPECT_EQ(g.winc, 2000);
  EXPECT_EQ(g.binc, 0);
  EXPECT_EQ(g.movestogo, 40);
  EXPECT_EQ(g.movetime, 5000);
  EXPECT_EQ(g.depth, 9);
  // Too large for 32 bits, so the count has to stay 64 bits wide from the word to the record.
  EXPECT_EQ(g.nodes, 123456789012);
  EXPECT_TRUE(g.infinite);
  EXPECT_TRUE(g.ponder);
  EXPECT_EQ(g.searchmoves, (Words{"e2e4", "g1f3"}));
  EXPECT_TRUE(g.rejected.empty());

  UciGo bare = parse_uci_go(uci_words("go"));
  // An absent limit must differ from zero, because zero is a real clock reading: "btime -20" above
  // gives 0.
  EXPECT_EQ(bare.wtime, UCI_NOT_GIVEN);
  EXPECT_EQ(bare.depth, UCI_NOT_GIVEN);
  EXPECT_EQ(bare.nodes, UCI_NOT_GIVEN);
  EXPECT_FALSE(bare.infinite || bare.ponder);
}

TEST(UciParse, GoRejectsBadNumbersAndKeepsTheRest) {
  struct Case {
    const char* line;
    Words rejected;
  } cases[] = {
      {"go wtime abc btime 100", {"wtime abc"}},
      {"go wtime btime 100", {"wtime"}},  // the keyword lost its number, not the next one
      {"go depth 0 nodes -5 movestogo 0", {"depth 0", "nodes -5", "movestogo 0"}},
      {"go movetime 1.5e3 wtime 12.", {"movetime 1.5e3", "wtime 12."}},
      {"go depth 3.5", {"depth 3.5"}},  // counts stay whole numbers
      {"go depth", {"depth"}},
      {"go mate 3 fast", {"fast"}},
      {"go mate 0", {"mate 0"}},
  };
  for (const Case& c : cases) {
    UciGo g = parse_uci_go(uci_words(c.line));
    // An entry is the keyword and its bad word joined by one blank, or the keyword alone when no
    // number follows it. An unknown word stands by itself.
    EXPECT_EQ(g.rejected, c.rejected) << c.line;
    // Checked for every row, so a new row must not contain a valid wtime or depth.
    EXPECT_EQ(g.wtime, UCI_NOT_GIVEN) << c.line;
    EXPECT_EQ(g.depth, UCI_NOT_GIVEN) << c.line;
  }
  // The word after wtime is itself a keyword, so it is left in place and btime still reads its
  // 100.
  EXPECT_EQ(parse_uci_go(uci_words("go wtime btime 100")).btime, 100);
  EXPECT_EQ(parse_uci_go(uci_words("go mate 3 fast")).mate, 3);
  // searchmoves stops at the next keyword.
  UciGo g = parse_uci_go(uci_words("go searchmoves e2e4 d2d4 depth 3"));
  EXPECT_EQ(g.searchmoves, (Words{"e2e4", "d2d4"}));
  EXPECT_EQ(g.depth, 3);
}

// Fractions are cut, not rounded: 999.999 gives 999, and .7 gives 0 though no digit precedes the
// point.
TEST(UciParse, ClockFractionsDropped) {
  UciGo g = parse_uci_go(uci_words("go wtime 3048.8 btime -20.5 winc 100.0 binc .7 movetime 999.999"));
  EXPECT_TRUE(g.rejected.empty());
  EXPECT_EQ(g.wtime, 3048);
  EXPECT_EQ(g.btime, 0);
  EXPECT_EQ(g.winc, 100);
  EXPECT_EQ(g.binc, 0);
  EXPECT_EQ(g.movetime, 999);
}

TEST(UciParse, SetOptionNamesAndValuesMayHoldBlanks) {
  struct Case {
    const char* line;
    bool valid;
    const char* name;
    bool has_value;
    const char* value;
  } cases[] = {
      {"setoption name Hash value 128", true, "Hash", true, "128"},
      {"setoption name Clear Hash", true, "Clear Hash", false, ""},
      {"setoption name Personality value my own", true, "Personality", true, "my own"},
      {"setoption name Hash value", true, "Hash", true, ""},
      {"setoption name", false, "", false, ""},
      {"setoption Hash value 1", false, "", false, ""},
      {"setoption name value 5", false, "", false, ""},
  };
  for (const Case& c : cases) {
    UciSetOption o = parse_uci_setoption(uci_words(c.line));
    EXPECT_EQ(o.valid, c.valid) << c.line;
    if (!c.valid) continue;
    EXPECT_EQ(o.name, c.name) << c.line;
    // Tells an option sent without a value, like Clear Hash, from "Hash value" with nothing behind
    // it, since both leave the value text empty.
    EXPECT_EQ(o.has_value, c.has_value) << c.line;
    EXPECT_EQ(o.value, c.value) << c.line;
  }
}

TEST(UciParse, Numbers) {
  int64_t v = 0;
  EXPECT_TRUE(uci_number("-12", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(uci_number("99999999999999999999999", v));
  // A number too big for 64 bits still counts as read and sticks at the largest value.
  EXPECT_EQ(v, INT64_MAX);
  for (const char* bad : {"", "-", "+", "1e5", "12a", " 1"}) EXPECT_FALSE(uci_number(bad, v)) << bad;
}

}  // namespace
