// talvern_bench pgn [games] [file]: book building speed. Generates games of
// random legal moves (80 plies at most) as PGN with tags, move numbers,
// comments and NAGs, then reads them and counts them into a book as
// `talvern-book build` does, in games per second. With a file name the PGN
// is also written there, to time the tool itself on it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "bench.h"
#include "board/position.h"
#include "book/book_builder.h"
#include "book/book_params.h"
#include "book/pgn_reader.h"
#include "book/san_move.h"

namespace {

std::string random_games(int games) {
  std::mt19937 rng(12345);
  auto s = std::make_unique<Position>();
  std::string pgn;
  static const char* const RESULTS[] = {"1-0", "0-1", "1/2-1/2"};
  for (int g = 0; g < games; ++g) {
    s->set_start_position();
    const char* result = RESULTS[rng() % 3];
    pgn += "[Event \"bench\"]\n[Site \"here\"]\n[Round \"" + std::to_string(g + 1) +
           "\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"" + result + "\"]\n\n";
    int line = 0;
    for (int ply = 0; ply < 80; ++ply) {
      MoveList legal;
      const int n = s->gen_legal_moves(legal);
      if (n == 0) break;
      Move m = legal.moves[rng() % n];
      char san[16];
      move_to_san(*s, m, san);
      std::string word;
      if (ply % 2 == 0) word = std::to_string(ply / 2 + 1) + ". ";
      word += san;
      if (rng() % 20 == 0) word += " {a comment}";
      if (rng() % 30 == 0) word += " $1";
      if (line + word.size() > 78) {
        pgn += "\n";
        line = 0;
      } else if (line) {
        pgn += " ";
        line++;
      }
      pgn += word;
      line += int(word.size());
      s->do_move(m);
    }
    pgn += std::string(" ") + result + "\n\n";
  }
  return pgn;
}

void pgn_bench(const std::vector<std::string>& args) {
  int games = args.size() > 0 ? std::atoi(args[0].c_str()) : 20000;
  if (games < 1) games = 1;
  std::string pgn = random_games(games);
  if (args.size() > 1) {
    if (std::FILE* f = std::fopen(args[1].c_str(), "wb")) {
      std::fwrite(pgn.data(), 1, pgn.size(), f);
      std::fclose(f);
    }
  }
  auto s = std::make_unique<Position>();
  auto start = std::chrono::steady_clock::now();
  PgnReader reader;
  reader.open_text(std::move(pgn));
  BookBuilder builder(BOOK_DEFAULT_MAX_PLY, BOOK_DEFAULT_MIN_GAMES);
  PgnGame game;
  std::string problem;
  long counted = 0, read = 0;
  while (reader.next_game(game)) {
    read++;
    counted += builder.add_game(*s, game, problem) == GAME_COUNTED;
  }
  std::vector<BookEntry> sections[2];
  builder.collect(sections);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("pgn: %ld games read, %ld counted, %zu positions kept, %.3f s, %.0f games/s\n", read, counted,
              sections[0].size() + sections[1].size(), seconds, read / seconds);
}

TALVERN_BENCH("pgn", pgn_bench);

}  // namespace
