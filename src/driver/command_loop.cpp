#include "driver/command_loop.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "board/tokenize.h"
#include "book/opening_book.h"
#include "driver/bench_command.h"
#include "driver/data_files.h"
#include "driver/engine.h"
#include "driver/game_board.h"
#include "driver/input.h"
#include "driver/output.h"
#include "driver/protocol.h"
#include "driver/uci_parse.h"
#include "driver/uci_protocol.h"
#include "driver/xboard_protocol.h"
#include "eval/bitbase.h"
#include "eval/eval_cache.h"
#include "eval/personality.h"
#include "search/hash_table.h"
#include "search/search_driver.h"

namespace {

// The opening book is used when book.dat opens and passes its checks; a
// damaged one is reported once and the engine plays without a book.
void open_engine_book() {
  std::string problem;
  BookOpenResult opened = open_book(engine_book.file, find_data_file("book.dat").c_str(), problem);
  if (opened == BOOK_DAMAGED) print("book.dat is damaged: %s\n", problem.c_str());
  search_settings.book_on = opened == BOOK_OPENED;
}

// The shipped files that are not in the working folder are taken from beside
// the binary; an egbb_path from the start-up file or the command line still
// wins over the folder found here.
void find_data_folders() {
  const std::string personality = find_data_file("personality");
  personality_folder = personality + "/";
  const std::string egbb = find_data_file("egbb");
  if (egbb != "egbb") startup_options.egbb_path = egbb + "/";
}

}  // namespace

void init_engine() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::signal(SIGINT, SIG_IGN);
  init_input();
  // The book's choices vary from game to game.
  engine_book.random.seed(uint32_t(std::time(nullptr)));
  engine_book.random.next();
  print("\n");
  // Thread set-up for one thread: the main thread searches alone, on the
  // first record of its slot.
  set_threads(1);
  search_settings.egbb_loaded = false;
  find_data_folders();
  tt_resize(256);
  eval_hash_resize(256);
  pawn_hash_resize(256);
  open_engine_book();
  set_game_start_position();
  game_state.engine_side = BLACK;
  held_input.pending_input = false;
  held_input.pending_text.clear();
  game_state.resign_value = 600;
  set_active_protocol(xboard_protocol());
}

bool read_ini() {
  const std::string path = find_data_file("talvern.ini");
  std::error_code error;
  // A folder opens, but reads as nothing: the engine would start with no
  // personality and no word said.
  if (std::filesystem::is_directory(path, error)) {
    print("Talvern.ini cannot be read: %s is a folder, not a file!\n", path.c_str());
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    if (errno == ENOENT) print("Talvern.ini not found!\n");
    else print("Talvern.ini cannot be read: %s (%s)!\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::string text = " ", line;
  while (read_file_line(file, line))
    if (line[0] != '#' && line[0] != '/') text += line;
  std::fclose(file);
  return run_command_text(text);
}

int engine_main(int argc, char** argv) {
  // Testers run `talvern bench` for a node count and a speed, with no input.
  if (argc > 1 && std::string(argv[1]) == "bench") return run_bench_command(argc, argv);
  if (const std::string log = log_file_path(); !log.empty()) open_log_file(log.c_str());
  // A GUI reads what the engine prints once it has sent its first line;
  // until then, nothing goes out, so that a UCI session hears nothing
  // before its id lines. Whatever ends the engine first lets it out.
  hold_output();
  struct ReleaseAtExit {
    ~ReleaseAtExit() { release_held_output(); }
  } release_at_exit;
  init_engine();
  if (!read_ini()) return 0;

  std::string line;
  for (int k = 1; k < argc; ++k) line += std::string(" ") + argv[k];
  if (!run_command_text(line)) return 0;

  // The bitbase library is loaded here only, once the start-up file and the
  // command line have set its folder; later changes have no effect.
  search_settings.egbb_loaded = load_egbb(startup_options.egbb_path, egbb_cache_bytes(startup_options),
                                          startup_options.egbb_load_type);
  if (!search_settings.egbb_loaded) print("EgbbProbe not Loaded!\n");

  bool protocol_chosen = false;
  for (;;) {
    // Held lines run one at a time: the ones behind stay held, so that a
    // search the line starts sees them as waiting input.
    if (!take_held_line(line) && !read_input_line(line)) return 0;
    print_log(">%.*s", int(line.size()), line.c_str());
    // The first command of a session chooses its protocol: a GUI that
    // speaks UCI starts with `uci`, everything else is xboard.
    if (!protocol_chosen && line.find_first_not_of(" \t\r\n") != std::string::npos) {
      protocol_chosen = true;
      std::vector<std::string> words = uci_words(line);
      if (words[0] == "uci") set_active_protocol(uci_protocol());
      else release_held_output();
    }
    if (!active_protocol->run_input(line)) return 0;
  }
}
