// Random input must never bring the engine down: thousands of random lines,
// random set-ups and over-long text, then it must still answer quit.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver/engine_process.h"

namespace {

using talvern_test::run_script;
using talvern_test::TempFolder;

// Commands that cannot start a long search or end the engine; the engine
// stays in force mode throughout.
const char* const SAFE_WORDS[] = {
    "xboard", "protover", "accepted", "setboard", "undo", "st", "sd", "level", "time", "otim",
    "easy", "force", "exit", "result", "resign", "mt", "egbb_path", "egbb_cache_size",
    "egbb_load_type", "book", "log", "d", "mirror", "history", "moves", "score", "runeval",
    "1-0", "*", "{", "}", ".", "?", "e2e4", "E7E8Q", "e1g1", "a7a8n", "h2h1", "-1", "0", "99999999999",
    "ht", "eht", "pht", "move_overhead",
};

std::string random_fen(std::mt19937& rng) {
  const std::string pieces = "KQRBNPkqrbnp12345678/Z_x";
  std::string fen;
  int length = int(rng() % 80);
  for (int i = 0; i < length; ++i) fen += pieces[rng() % pieces.size()];
  // Often a well-formed placement around two kings, so that positions take.
  if (rng() % 2) {
    fen.clear();
    for (int rank = 0; rank < 8; ++rank) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        int r = int(rng() % 12);
        const char* men = "QRBNPqrbnp";
        if ((rank == 7 && file == 4) || (rank == 0 && file == 3)) {
          if (empty) fen += char('0' + empty), empty = 0;
          fen += rank == 7 ? 'K' : 'k';
        } else if (r < 2) {
          if (empty) fen += char('0' + empty), empty = 0;
          fen += men[rng() % 10];
        } else {
          ++empty;
        }
      }
      if (empty) fen += char('0' + empty);
      if (rank < 7) fen += '/';
    }
  }
  const char* sides[] = {"w", "b", "x", "W", ""};
  const char* castles[] = {"-", "KQkq", "Kq", "kQ", "q", "KQkqKQkq", "z"};
  const char* eps[] = {"-", "e3", "d6", "a1", "z9", "h8", "e"};
  fen += std::string(" ") + sides[rng() % 5] + " " + castles[rng() % 7] + " " + eps[rng() % 7];
  if (rng() % 2) fen += " " + std::to_string(rng() % 200) + " " + std::to_string(rng() % 100);
  return fen;
}

std::string random_line(std::mt19937& rng) {
  std::string line;
  switch (rng() % 6) {
    case 0:
      return "setboard " + random_fen(rng);
    case 1: {  // raw bytes, tabs and control characters included
      int length = int(rng() % 60);
      for (int i = 0; i < length; ++i) {
        char c = char(1 + rng() % 255);
        if (c != '\n') line += c;
      }
      return line;
    }
    case 2: {  // a typed move on random squares
      for (int i = 0; i < 4; ++i) line += char((i % 2 ? '1' : 'a') + rng() % 9);
      if (rng() % 3 == 0) line += "qrbnkx"[rng() % 6];
      return line;
    }
    default: {
      int words = int(1 + rng() % 6);
      for (int i = 0; i < words; ++i) {
        const char* w = SAFE_WORDS[rng() % (sizeof SAFE_WORDS / sizeof SAFE_WORDS[0])];
        // Table sizes stay small so the test does not allocate gigabytes.
        line += w;
        if (std::string(w) == "ht" || std::string(w) == "eht" || std::string(w) == "pht")
          line += " " + std::to_string(rng() % 3);
        line += " ";
      }
      return line;
    }
  }
}

TEST(Fuzz, RandomLinesAndPositionsLeaveTheEngineAnswering) {
  TempFolder folder;
  folder.write("talvern.ini", "personality test\nforce\n");
  folder.write("personality/test.per", "check_ext 8\n");
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::string script = "force\n";
    for (int i = 0; i < 3000; ++i) script += random_line(rng) + "\nforce\n";
    // Over-long text: a huge line, a huge FEN, thousands of words.
    script += std::string(100000, 'x') + "\n";
    script += "setboard " + std::string(5000, '1') + "/" + std::string(3000, 'K') + " w KQkq e3 0 1\n";
    for (int i = 0; i < 5000; ++i) script += "d ";
    script += "\nlog on\nquit\n";
    int code = -1;
    std::string out = run_script(folder.path(), script, {}, &code);
    EXPECT_EQ(code, 0) << "seed " << seed;
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out.substr(out.size() - 8), "Bye Bye\n") << "seed " << seed;
  }
}

TEST(Fuzz, OverLongStartUpFileIsRunWhole) {
  TempFolder folder;
  std::string ini = "personality test\n";
  for (int i = 0; i < 2000; ++i) ini += "resign 600 # padding padding padding\n";
  ini += "eht 1\n";
  folder.write("talvern.ini", ini);
  folder.write("personality/test.per", "check_ext 8\n");
  std::string out = run_script(folder.path(), "quit\n");
  EXPECT_NE(out.find("eht 65536\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 8), "Bye Bye\n");
}

}  // namespace
