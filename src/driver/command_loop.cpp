#include "driver/command_loop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/output.h"
#include "driver/protocol.h"
#include "driver/tokenize.h"
#include "driver/xboard_protocol.h"
#include "search/hash_table.h"

void init_engine() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::signal(SIGINT, SIG_IGN);
  std::srand(unsigned(std::time(nullptr)));
  std::rand();
  print("\n");
  // Thread set-up for one thread: the main thread searches alone.
  thread_count = 1;
  search_searcher = &searcher_pool[0];
  startup_options.egbb_loaded = false;
  spin_unlock(global_lock);
  tt_resize(256);
  eval_hash_resize(256);
  pawn_hash_resize(256);
  // The opening book is used when book.dat can be opened.
  if (std::FILE* book = std::fopen("book.dat", "rb")) {
    startup_options.book_on = true;
    std::fclose(book);
  } else {
    startup_options.book_on = false;
  }
  set_game_start_position();
  game_state.engine_side = BLACK;
  held_input.pending_input = false;
  held_input.pending_text.clear();
  game_state.resign_value = 600;
  set_active_protocol(xboard_protocol());
}

bool read_ini() {
  std::FILE* file = std::fopen("talvern.ini", "r");
  if (!file) {
    print("Talvern.ini not found!\n");
    return false;
  }
  std::string text = " ", line;
  while (read_file_line(file, line))
    if (line[0] != '#' && line[0] != '/') text += line;
  std::fclose(file);
  return run_command_text(text);
}

int engine_main(int argc, char** argv) {
  open_log_file();
  init_engine();
  if (!read_ini()) return 0;

  std::string line;
  for (int k = 1; k < argc; ++k) line += std::string(" ") + argv[k];
  if (!run_command_text(line)) return 0;

  // The bitbase library would be loaded here, once, its cache given in bytes
  // (egbb_cache_bytes; egbb_cache_size stays in megabytes); none is linked in yet.
  startup_options.egbb_loaded = false;

  for (;;) {
    if (held_input.pending_input) {
      held_input.pending_input = false;
      line.swap(held_input.pending_text);
      held_input.pending_text.clear();
    } else if (!read_input_line(line)) {
      return 0;
    }
    // Input that waited during a search may hold several lines: each is
    // logged behind its own mark.
    for (size_t at = 0; at < line.size();) {
      size_t end = line.find('\n', at);
      end = end == std::string::npos ? line.size() : end + 1;
      print_log(">%.*s", int(end - at), line.c_str() + at);
      at = end;
    }
    if (!active_protocol->run_input(line)) return 0;
  }
}
