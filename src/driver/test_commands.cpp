#include "driver/test_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "board/tokenize.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/output.h"
#include "driver/protocol.h"
#include "eval/bitbase.h"
#include "eval/evaluate.h"
#include "search/hash_table.h"
#include "search/search_driver.h"

namespace {

enum class EpdRun { EVAL, SEARCH };

// Both batch commands walk an EPD file, set up each line's position (its
// first four fields) and then check the evaluation's colour symmetry or run
// the search on it. The start position is left behind.
//
// A batch over a large file could run for hours: between two positions it
// stops when quit waits or standard input has ended, and the waiting input
// then runs as usual. Other input keeps its meaning (it stops the current
// search only).
void run_epd_file(const char* file_name, EpdRun kind) {
  std::FILE* file = std::fopen(file_name, "r");
  if (!file) {
    print("epd file not found!\n");
    return;
  }
  print("******************************************\n");
  std::string line;
  int done = 0;
  for (int number = 1; read_file_line(file, line); ++number) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::vector<char*> words;
    tokenize(line.data(), words);
    if (words.size() < 5) continue;  // no position on this line
    if (done > 0 && batch_interrupted()) {
      print("%s stopped after %d positions\n", kind == EpdRun::EVAL ? "runeval" : "runsearch", done);
      break;
    }
    std::string fen;
    for (int k = 0; k < 4; ++k) fen += std::string(words[k]) + " ";
    std::string why;
    if (!set_game_position(fen, &why)) {
      print("*%d* bad position: %s%s%s\n", number, fen.c_str(), why.empty() ? "" : " - ", why.c_str());
      continue;
    }
    if (kind == EpdRun::EVAL) {
      EvalResult result;
      int sc = evaluate(game, result, EVAL_FULL);
      mirror_game();
      int sc1 = evaluate(game, result, EVAL_FULL);
      if (sc == sc1)
        print("*%d* %d\n", number, sc);
      else
        print("*****WRONG RESULT***** \n [ %s ] \nsc = %6d sc1 = %6d\n********************** \n",
              fen.c_str(), sc, sc1);
    } else {
      tt_clear();
      search_game(clock_request());
      print("********** %d ************\n", number);
    }
    ++done;
  }
  set_game_start_position();
  std::fclose(file);
}

}  // namespace

void command_runeval(const char* file_name) { run_epd_file(file_name, EpdRun::EVAL); }
void command_runsearch(const char* file_name) { run_epd_file(file_name, EpdRun::SEARCH); }

void command_score() {
  if (search_settings.egbb_loaded && game.all_man_count <= EGBB_MAX_MEN) {
    int score;
    probe_bitbase(game, score);  // printed whatever it is, 99999 included
    print("bitbase_score = %d\n", score);
    return;
  }
  EvalResult result;
  print("score = %d\n", evaluate(game, result, EVAL_FULL));
}

void command_perft(int depth) {
  // A dot per root move shows progress on deep counts. The count walks the
  // search stack, so it runs on the search record.
  search_searcher->set_root(game);
  unsigned long long leaves = search_searcher->perft(depth, [](Move) { print("."); });
  print("\nnodes %llu\n", leaves);
}

void command_moves() { print_legal_moves(); }

void command_history() {
  for (int i = game_record_first(); i < game_plies(); ++i) {
    const HistoryEntry& h = game_record_entry(i);
    char ep[3];
    square_to_text(h.epsquare, ep);
    print("%d. ", i);
    print("%s", move_fields_text(h.move).c_str());
    print(" CST %d %s FIF %d hkey 0x%llx\n", h.castle, ep, h.fifty,
          (unsigned long long)h.hash_key());
  }
}
