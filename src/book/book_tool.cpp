/*
 * A command-line front end with three verbs: two gather position records and write them as a book,
 * the third prints the book table of one position. book_tool_main checks the verb, read_options
 * sorts the remaining words into file names and numbers, and a run_ function does the work.
 * Building and importing both end with two record vectors handed to write_sections. An input that
 * cannot be opened or read stops the run before that step, so a book already there stays as it
 * was. Messages go to stderr, the table to stdout.
 */
#include "book/book_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/pcsq.h"
#include "book/book_builder.h"
#include "book/book_params.h"
#include "book/book_writer.h"
#include "book/opening_book.h"
#include "book/pgn_reader.h"
#include "book/polyglot.h"
#include "book/polyglot_import.h"

namespace {

constexpr const char* USAGE =
    "usage:\n"
    "  talvern-book build OUT.dat GAMES.pgn... [--max-ply N] [--min-games N]\n"
    "  talvern-book import OUT.dat BOOK.bin [--max-ply N]\n"
    "  talvern-book show BOOK.dat [FEN]\n";

// Game errors shown before the rest are only counted.
constexpr int SHOWN_GAME_ERRORS = 50;
constexpr int64_t PROGRESS_EVERY = 100000;

struct Options {
  std::vector<std::string> files;
  int max_ply = 0;  // 0: the verb's default
  int min_games = BOOK_DEFAULT_MIN_GAMES;
};

int usage(const char* problem) {
  if (problem) std::fprintf(stderr, "talvern-book: %s\n", problem);
  std::fputs(USAGE, stderr);
  return 2;
}

// Takes the whole word or nothing: "12x" fails because strtol stops at the x and *end is not zero.
// errno is cleared first, since strtol sets it on overflow but does not reset it on success. The
// minimum of 1 keeps a given --max-ply apart from the 0 that stands for the default.
bool read_count(const char* text, int& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (*end || errno || v < 1 || v > 1000000) return false;
  out = int(v);
  return true;
}

// Words after the verb: file names, and the options wherever they stand.
bool read_options(int argc, char** argv, Options& o, const std::string& verb, std::string& problem) {
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // target is the field the next word fills, or null when the option does not belong to the
    // verb, so "show B.dat --max-ply 5" ends in the unknown-option branch.
    int* target = (a == "--max-ply" && verb != "show") ? &o.max_ply
                  : (a == "--min-games" && verb == "build") ? &o.min_games : nullptr;
    if (target) {
      if (!read_count(i + 1 < argc ? argv[i + 1] : nullptr, *target)) {
        problem = a + " needs a number from 1 to 1000000";
        return false;
      }
      ++i;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      problem = "unknown option " + a;
      return false;
    } else {
      // A single dash marks no option, which lets the "-" fields of an unquoted FEN through to
      // run_show.
      o.files.push_back(a);
    }
  }
  return true;
}

std::unique_ptr<Position> new_board() {
  init_pcsq();
  auto s = std::make_unique<Position>();
  s->set_start_position();
  return s;
}

int write_sections(const std::string& out, std::vector<BookEntry> sections[2]) {
  std::string error;
  if (!write_book_file(out, sections, error)) {
    std::fprintf(stderr, "talvern-book: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "talvern-book: wrote %s: %zu positions after White's moves, %zu after Black's\n",
               out.c_str(), sections[0].size(), sections[1].size());
  return 0;
}

// The counts of the PGN files gather in one builder, and collect runs after the last file, so
// min_games applies to the totals: a position met once in each of two files has 2 games and passes
// the default limit.
int run_build(const Options& o) {
  if (o.files.size() < 2) return usage("build needs OUT.dat and at least one PGN file");
  const std::string& out = o.files[0];
  BookBuilder builder(o.max_ply ? o.max_ply : BOOK_DEFAULT_MAX_PLY, o.min_games);
  auto board = new_board();
  PgnGame game;
  std::string problem;
  int64_t read = 0, counted = 0, bad = 0, unfinished = 0;
  for (size_t f = 1; f < o.files.size(); ++f) {
    const char* path = o.files[f].c_str();
    // A new reader per file, because open sets up only the buffer and leaves other state, such as
    // the variation depth and the game number, as it was.
    PgnReader reader;
    if (!reader.open(path)) {
      std::fprintf(stderr, "talvern-book: %s: cannot be opened (%s); no book written\n", path, std::strerror(errno));
      return 1;
    }
    while (reader.next_game(game)) {
      ++read;
      switch (builder.add_game(*board, game, problem)) {
        case GAME_COUNTED: ++counted; break;
        case GAME_NO_RESULT: ++unfinished; break;
        default:
          // The count is raised in the condition itself, so it goes on after 50 while the messages
          // stop. The notice below follows the 50th message even if no further game fails.
          if (++bad <= SHOWN_GAME_ERRORS)
            std::fprintf(stderr, "talvern-book: %s: game %lld: %s; game skipped\n", path,
                         (long long)game.number, problem.c_str());
          if (bad == SHOWN_GAME_ERRORS)
            std::fprintf(stderr, "talvern-book: further skipped games are counted, not shown\n");
      }
      if (read % PROGRESS_EVERY == 0)
        std::fprintf(stderr, "talvern-book: %lld games read, %zu positions\n", (long long)read, builder.positions());
    }
    // next_game returns false at the end of the file and after a read error alike. Without this
    // check, a book made from part of a file would be written as if complete.
    if (reader.read_failed()) {
      std::fprintf(stderr, "talvern-book: %s: read error; no book written\n", path);
      return 1;
    }
  }
  std::fprintf(stderr,
               "talvern-book: %lld games read: %lld counted, %lld skipped for errors, %lld without a result; "
               "%zu positions\n",
               (long long)read, (long long)counted, (long long)bad, (long long)unfinished, builder.positions());
  std::vector<BookEntry> sections[2];
  builder.collect(sections);
  return write_sections(out, sections);
}

int run_import(const Options& o) {
  if (o.files.size() != 2) return usage("import needs OUT.dat and one Polyglot book");
  std::vector<PolyglotEntry> entries;
  std::string error;
  if (!read_polyglot_book(o.files[1].c_str(), entries, error)) {
    std::fprintf(stderr, "talvern-book: %s; no book written\n", error.c_str());
    return 1;
  }
  auto board = new_board();
  std::vector<BookEntry> sections[2];
  ImportReport report;
  import_polyglot(*board, entries, o.max_ply, sections, report);
  std::fprintf(stderr,
               "talvern-book: %zu Polyglot entries: %lld positions walked, %lld moves taken, %lld not legal\n",
               entries.size(), (long long)report.positions_walked, (long long)report.moves_taken,
               (long long)report.moves_refused);
  return write_sections(o.files[0], sections);
}

void to_stdout(const char* text) { std::fputs(text, stdout); }

int run_show(const Options& o) {
  if (o.files.empty()) return usage("show needs a book file");
  OpeningBook book;
  std::string problem;
  const char* path = o.files[0].c_str();
  // For a missing file the reason is still in errno, set by the fopen in open_book; for a damaged
  // one it is in problem.
  switch (open_book(book, path, problem)) {
    case BOOK_MISSING:
      std::fprintf(stderr, "talvern-book: %s: cannot be opened (%s)\n", path, std::strerror(errno));
      return 1;
    case BOOK_DAMAGED:
      std::fprintf(stderr, "talvern-book: %s is damaged: %s\n", path, problem.c_str());
      return 1;
    default: break;
  }
  auto board = new_board();
  if (o.files.size() > 1) {
    std::string fen;
    for (size_t i = 1; i < o.files.size(); ++i) fen += (i > 1 ? " " : "") + o.files[i];
    if (!set_book_position(*board, fen.c_str())) {
      std::fprintf(stderr, "talvern-book: not a playable position: %s\n", fen.c_str());
      close_book(book);
      return 1;
    }
  }
  // The lambda must not capture, or it would not convert to the plain function pointer BookOutput;
  // a static local can be used without capturing. It is reset because a static keeps its value
  // between calls.
  static bool printed;
  printed = false;
  BookRandom random;
  show_book(*board, book, random, [](const char* text) {
    printed = true;
    to_stdout(text);
  });
  if (!printed) std::fprintf(stderr, "talvern-book: no book moves in this position\n");
  close_book(book);
  return 0;
}

}  // namespace

int book_tool_main(int argc, char** argv) {
  if (argc < 2) return usage(nullptr);
  std::string verb = argv[1];
  Options o;
  std::string problem;
  if (verb == "--help" || verb == "help") {
    std::fputs(USAGE, stdout);
    return 0;
  }
  if (verb != "build" && verb != "import" && verb != "show") return usage(("unknown verb " + verb).c_str());
  if (!read_options(argc, argv, o, verb, problem)) return usage(problem.c_str());
  if (verb == "build") return run_build(o);
  if (verb == "import") return run_import(o);
  return run_show(o);
}
