// PGN text into games, and SAN moves into the engine's moves.
#include <gtest/gtest.h>

#include <random>

#include "book/book_builder.h"
#include "book/pgn_reader.h"
#include "book/san_move.h"
#include "book_fixture.h"

using namespace book_test;

namespace {

std::string long_text(Move m) {
  char buf[16];
  move_to_text(m, buf);
  return buf;
}

// The SAN text read in the position: the move in the engine's own notation,
// or the reason it was refused.
std::string read_san(const char* fen, const char* san) {
  // An empty move list leaves the board at the position the FEN describes.
  auto s = board_after({}, fen);
  // The key is compared again after parsing, because the reader may try moves on the board but
  // must hand it back unchanged, for refused text as much as for a move it accepts.
  const uint64_t key = s->hash_key;
  Move m = 0;
  SanStatus status = parse_san(*s, san, m);
  EXPECT_EQ(s->hash_key, key);
  // A move and a refusal both become text, so one column of the table below can hold either. Any
  // status not named here falls through to "ambiguous".
  switch (status) {
    case SAN_OK: return long_text(m);
    case SAN_NOT_A_MOVE: return "not a move";
    case SAN_ILLEGAL: return "illegal";
    default: return "ambiguous";
  }
}

TEST(San, ReadsEveryFormOfMove) {
  // Both knights reach e4 and the rooks on a4 and h4 both reach d4, so a file letter settles
  // these. The rooks on a1 and a4 share a file and both reach a2, so only a rank digit or the full
  // square tells them apart.
  const char* knights = "4k3/8/8/8/R6R/2N3N1/8/R3K3 w - - 0 1";
  // The bishop on a5 looks through c3 and d2 at the king on e1, so only the g3 knight may go to
  // e4.
  const char* pinned = "4k3/8/8/b7/8/2N3N1/8/4K3 w - - 0 1";
  // The pawn on a7 can push to the empty a8 or take the rook on b8. A plain "b8=Q" names a push on
  // the b-file, where White has no pawn, so it is illegal.
  const char* promote = "1r5k/P7/8/8/8/8/8/K7 w - - 0 1";
  const char* castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* castle_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  // White's pawn reaches d6 only by taking en passant from e5. "exd6" names that file, while "d6"
  // alone means a push on the d-file and finds no pawn.
  const char* passant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  // Two refusals are kept apart. Text that no position could accept, such as "e9" or "a8=K", is
  // not a move; well-formed text that fits no legal move here, such as "a8" without its promotion
  // piece, is illegal.
  struct Case {
    const char* fen;
    const char* san;
    const char* expected;
  } cases[] = {
      {START_FEN, "e4", "e2-e4"},
      {START_FEN, "Nf3", "Ng1-f3"},
      {START_FEN, "Nf3+", "Ng1-f3"},  // wrong marks are read past
      {START_FEN, "Nf3!?", "Ng1-f3"},
      {START_FEN, "Ng1f3", "Ng1-f3"},
      {START_FEN, "Ng1-f3", "Ng1-f3"},
      {START_FEN, "e5", "illegal"},
      {START_FEN, "Ke2", "illegal"},
      {START_FEN, "Nxf3", "Ng1-f3"},  // a capture mark without a capture is forgiven
      {START_FEN, "N3", "not a move"},
      {START_FEN, "e9", "not a move"},
      {START_FEN, "nf3", "not a move"},
      {START_FEN, "--", "not a move"},
      {START_FEN, "", "not a move"},
      {knights, "Ne4", "ambiguous"},
      {knights, "Nce4", "Nc3-e4"},
      {knights, "Nge4", "Ng3-e4"},
      {knights, "Rd4", "ambiguous"},
      {knights, "Rad4", "Ra4-d4"},
      {knights, "Rhd4", "Rh4-d4"},
      {knights, "Ra2", "ambiguous"},
      {knights, "R1a2", "Ra1-a2"},
      {knights, "R4a2", "Ra4-a2"},
      {knights, "Ra4a2", "Ra4-a2"},
      {pinned, "Ne4", "Ng3-e4"},  // the c3 knight is pinned: no ambiguity
      {pinned, "Nce4", "illegal"},
      {promote, "a8=Q", "a7-a8=Q"},
      {promote, "a8Q", "a7-a8=Q"},
      {promote, "a8=q", "a7-a8=Q"},
      {promote, "a8=N+", "a7-a8=N"},
      {promote, "axb8=R", "a7xb8=R"},
      {promote, "axb8B", "a7xb8=B"},
      {promote, "a8", "illegal"},
      {promote, "a8=K", "not a move"},
      {promote, "b8=Q", "illegal"},
      {castle, "O-O", "Ke1-g1"},
      {castle, "0-0", "Ke1-g1"},
      {castle, "O-O-O", "Ke1-c1"},
      {castle, "0-0-0+", "Ke1-c1"},
      {castle, "O-0", "not a move"},
      {castle_black, "O-O", "Ke8-g8"},
      {castle_black, "O-O-O", "Ke8-c8"},
      {START_FEN, "O-O", "illegal"},
      {passant, "exd6", "e5xd6"},
      {passant, "d6", "illegal"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_san(c.fen, c.san), c.expected) << c.san << " in " << c.fen;
}

TEST(San, WrittenMovesReadBackInRandomGames) {
  // Random legal games reach promotions, en passant, castling and pieces
  // that need disambiguation; every written move must read back as itself.
  std::mt19937 rng(7);
  // One board serves all 300 games, so each game has to set the start position again before its
  // first move.
  auto s = board_after({});
  for (int game = 0; game < 300; ++game) {
    s->set_start_position();
    for (int ply = 0; ply < 120; ++ply) {
      MoveList legal;
      const int n = s->gen_legal_moves(legal);
      // Checkmate or stalemate ends the game early; it also keeps the remainder below from
      // dividing by zero.
      if (n == 0) break;
      Move m = legal.moves[rng() % n];
      char san[16];
      // The SAN is written and read back before the move is played, since its disambiguation and
      // its check mark depend on the position the move starts from.
      move_to_san(*s, m, san);
      Move back = 0;
      ASSERT_EQ(parse_san(*s, san, back), SAN_OK) << san;
      ASSERT_EQ(back, m) << san;
      s->do_move(m);
    }
  }
}

TEST(San, WritesChecksMatesAndDisambiguation) {
  auto s = board_after({"f2f3", "e7e5", "g2g4"});
  // After f3, e5 and g4 the queen on h4 mates along the diagonal to e1, so the text has to end in
  // "#" and not in "+".
  Move m = make_move(D8, H4, BQUEEN);
  char san[16];
  ASSERT_TRUE(s->match_move(m));
  move_to_san(*s, m, san);
  EXPECT_STREQ(san, "Qh4#");
  auto k = board_after({}, "4k3/8/8/8/R6R/2N3N1/8/R3K3 w - - 0 1");
  // The other rook that reaches a2 stands on a1, on the same file, so the writer has to use the
  // rank: "R4a2". The knights below stand on different files, and there the file letter is enough.
  m = make_move(A4, A2, WROOK);
  ASSERT_TRUE(k->match_move(m));
  move_to_san(*k, m, san);
  EXPECT_STREQ(san, "R4a2");
  m = make_move(C3, E4, WKNIGHT);
  ASSERT_TRUE(k->match_move(m));
  move_to_san(*k, m, san);
  EXPECT_STREQ(san, "Nce4");
}

struct ReadGame {
  std::string moves;  // joined by blanks
  int result;
  std::string fen;
};

std::vector<ReadGame> read_games(const std::string& text) {
  PgnReader reader;
  reader.open_text(text);
  std::vector<ReadGame> out;
  // The same object is filled for each game, so next_game has to clear what the game before left
  // in it. The splitting test below relies on this: its first game has a FEN tag and its second
  // must come out with an empty one.
  PgnGame g;
  while (reader.next_game(g)) {
    ReadGame r{"", g.result, g.fen};
    for (int i = 0; i < g.move_count(); ++i) {
      if (i) r.moves += ' ';
      r.moves += g.move(i);
    }
    // Games are numbered from 1 in reading order; out does not hold the current game yet, hence
    // the added one.
    EXPECT_EQ(g.number, int64_t(out.size()) + 1);
    out.push_back(r);
  }
  return out;
}

TEST(Pgn, MovetextKeepsTheMainLineOnly) {
  // Marks attached to a move stay in its text ("e4!"), while marks standing alone and "$" codes
  // are dropped. A parenthesis inside a comment does not count towards the nesting of variations,
  // and a result inside a variation does not end the game.
  struct Case {
    const char* text;
    const char* moves;
    int result;
  } cases[] = {
      {"[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n", "e4 e5 Nf3", PGN_WHITE_WINS},
      {"1.e4 e5 2.Nf3 Nc6 3...a6 0-1", "e4 e5 Nf3 Nc6 a6", PGN_BLACK_WINS},
      {"12. e4 12... e5 13 Nf3 1/2-1/2", "e4 e5 Nf3", PGN_DRAW},
      {"1. e4 {a comment\nover ( two lines } e5 {} 1-0", "e4 e5", PGN_WHITE_WINS},
      {"1. e4 ; e5 is not read here\n c5 0-1", "e4 c5", PGN_BLACK_WINS},
      {"1. e4 (1. d4 d5 (1... Nf6 2. c4 {inner (}) 2. c4) e5 (1... c5 1-0) 2. Nf3 0-1", "e4 e5 Nf3", PGN_BLACK_WINS},
      {"1. e4! e5?! 2. Nf3!! $1 Nc6 $14 !? 3. Bb5?? ?! 1-0", "e4! e5?! Nf3!! Nc6 Bb5??", PGN_WHITE_WINS},
      {"1. e4 e5 2. O-O 0-0 3. 0-0-0 O-O-O 1-0", "e4 e5 O-O 0-0 0-0-0 O-O-O", PGN_WHITE_WINS},
      {"1. e4 e5 *", "e4 e5", PGN_NO_RESULT},
      {"1. e4 e5\n", "e4 e5", PGN_NO_RESULT},
      {"%escaped line 1. d4\n1. e4 e5 1-0", "e4 e5", PGN_WHITE_WINS},
      {"1. exd6 e.p. Kd7 1-0", "exd6 Kd7", PGN_WHITE_WINS},
      {"\xEF\xBB\xBF[Event \"bom\"]\r\n\r\n1. e4\r\ne5 1-0\r\n", "e4 e5", PGN_WHITE_WINS},
  };
  for (const Case& c : cases) {
    auto games = read_games(c.text);
    // A result marker wrongly taken from a variation would split the text into two games. The
    // assertion also guards the index 0 used below.
    ASSERT_EQ(games.size(), 1u) << c.text;
    EXPECT_EQ(games[0].moves, c.moves) << c.text;
    EXPECT_EQ(games[0].result, c.result) << c.text;
  }
}

TEST(Pgn, GamesAreSplitAtTheirEndsAndTags) {
  auto games = read_games(
      "[Event \"a \\\"quoted\\\" name\"] [Result \"0-1\"]\n"
      "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n"
      "1. e4 Kd7 1-0\n\n"  // the tag wins over the marker
      "[Event \"no marker\"]\n1. d4 d5\n"
      "[Event \"next\"]\n[Result \"*\"]\n1. c4 1/2-1/2 1. Nf3 0-1\n"
      "[Event \"unclosed variation\"]\n1. e4 (1. d4\n"
      "[Event \"after it\"]\n1. g3 1-0\n");
  // Five groups of tags give six games, because the draw marker in the third group ends one game
  // and the moves after it start another without tags.
  ASSERT_EQ(games.size(), 6u);
  EXPECT_EQ(games[0].moves, "e4 Kd7");
  EXPECT_EQ(games[0].result, PGN_BLACK_WINS);
  EXPECT_EQ(games[0].fen, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(games[1].moves, "d4 d5");
  // The next tag ends this game, not a marker, so its result stays unknown.
  EXPECT_EQ(games[1].result, PGN_NO_RESULT);
  EXPECT_EQ(games[1].fen, "");
  EXPECT_EQ(games[2].moves, "c4");
  // A Result tag of "*" decides nothing, so the marker after the moves gives the draw.
  EXPECT_EQ(games[2].result, PGN_DRAW);
  EXPECT_EQ(games[3].moves, "Nf3");  // a game without tags after a marker
  EXPECT_EQ(games[3].result, PGN_BLACK_WINS);
  // The variation is never closed, yet the next game's tag still ends this game; otherwise the
  // rest of the text would be swallowed.
  EXPECT_EQ(games[4].moves, "e4");
  EXPECT_EQ(games[5].moves, "g3");
  EXPECT_EQ(games[5].result, PGN_WHITE_WINS);

  EXPECT_TRUE(read_games("").empty());
  EXPECT_TRUE(read_games("\n  \n").empty());
}

}  // namespace

namespace {

TEST(Pgn, GarbageNeverBreaksTheReaderOrTheBuilder) {
  // PGN's special characters in random order, with moves and tags mixed in:
  // the reader and builder must end every text without reading past it.
  static const char ALPHABET[] = "{}();$[]\"\\ \n\r.0123456789abcdefghNBRQKOx=+#!?-*/%";
  static const char* const PIECES[] = {"e4 ", "Nf3 ", "O-O ", "1-0\n", "[FEN \"8/8 w\"]\n", "[Result \"1-0\"]\n",
                                       "exd8=Q ", "{", "(", "12... "};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(99);
  auto s = board_after({});
  // Board and builder are shared by all rounds, so whatever a broken game or FEN leaves behind
  // meets the games that follow.
  BookBuilder builder(24, 1);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      if (rng() % 4 == 0) text += PIECES[rng() % 10];
      else text += ALPHABET[rng() % (sizeof ALPHABET - 1)];
    }
    PgnReader reader;
    reader.open_text(text);
    PgnGame game;
    std::string problem;
    int games = 0;
    // The limit turns a reader that stops advancing into a failure instead of an endless loop. A
    // text has at most 400 picks of up to 15 characters, 6000 in all, so a reader that uses up
    // text for each game cannot reach 10000.
    while (reader.next_game(game) && games < 10000) {
      ++games;
      // The outcome is ignored on purpose: random games may well be refused, and only an orderly
      // end matters here.
      builder.add_game(*s, game, problem);
    }
    EXPECT_LT(games, 10000);
  }
}

}  // namespace
