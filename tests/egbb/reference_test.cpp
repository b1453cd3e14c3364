// Every legal 3-man position against the Gaviota tablebases that Debian
// ships (made by others): win, draw or loss and the distance to mate.
#include <cstdio>
#include <string>

#include "egbb_fixture.h"

#ifdef HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace {

#ifdef HAVE_GAVIOTA
// The folder of the installed Gaviota files and their compression scheme.
bool find_gaviota(std::string& folder, int& scheme) {
  // Without dpkg or the package the listing is empty, best stays 0 and the caller skips the test.
  FILE* f = popen("dpkg -L gaviotatb 2>/dev/null", "r");
  if (!f) return false;
  char line[4096];
  int best = 0;
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t at = s.rfind("/kqk.gtb.cp");
    // The suffix has 11 characters, so at + 12 == size leaves exactly one more, the digit of the
    // scheme: a path ending in "/kqk.gtb.cp4" gives 4.
    if (at == std::string::npos || at + 12 != s.size()) continue;
    int cp = s.back() - '0';
    if (cp > best) {  // the best compression reads the least
      best = cp;
      folder = s.substr(0, at);
    }
  }
  pclose(f);
  scheme = best;
  return best > 0;
}
#endif

TEST(GaviotaReference, EveryThreeManPositionAgrees) {
#ifndef HAVE_GAVIOTA
  GTEST_SKIP() << "libgaviotatb-dev not installed";
#else
  std::string folder;
  int scheme = 0;
  if (!find_gaviota(folder, scheme)) GTEST_SKIP() << "gaviotatb not installed";
  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, folder.c_str());
  tb_init(0, scheme, paths);
  tbcache_init(16 << 20, 0);
  ASSERT_TRUE(tb_availability() & 1) << "no 3-man Gaviota tables in " << folder;
  const egbb::TableSet& tables = egbb_test::three_man_tables();
  // Indexed by the egbb piece code, so W_QUEEN, which is 2, maps to tb_QUEEN.
  const unsigned char gaviota_piece[7] = {0, tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN};
  for (int piece : {egbb::W_QUEEN, egbb::W_ROOK, egbb::W_BISHOP, egbb::W_KNIGHT, egbb::W_PAWN}) {
    int compared = 0, wrong = 0;
    // Each piece runs through 2 * 64 * 64 * 64 = 524288 placements, which is_legal then sifts.
    for (int stm = 0; stm < 2; stm++)
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++)
          for (int sq = 0; sq < 64; sq++) {
            egbb::Position p;
            p.stm = stm;
            p.men = 3;
            p.piece[2] = uint8_t(piece);
            p.sq[0] = uint8_t(wk);
            p.sq[1] = uint8_t(bk);
            p.sq[2] = uint8_t(sq);
            if (!egbb::is_legal(p)) continue;
            // Each list ends with tb_NOSQUARE or tb_NOPIECE in place of a length, so White's
            // arrays need three places for two men.
            unsigned ws[3] = {unsigned(wk), unsigned(sq), tb_NOSQUARE};
            unsigned bs[2] = {unsigned(bk), tb_NOSQUARE};
            unsigned char wp[3] = {tb_KING, gaviota_piece[piece], tb_NOPIECE};
            unsigned char bp[2] = {tb_KING, tb_NOPIECE};
            unsigned info = 0, plies = 0;
            ASSERT_TRUE(tb_probe_hard(unsigned(stm), tb_NOSQUARE, tb_NOCASTLE, ws, bs, wp, bp,
                                      &info, &plies));
            uint8_t e = egbb::lookup(tables, p);
            compared++;
            bool same;
            if (info == tb_DRAW) {
              same = e == egbb::ENTRY_DRAW;
            } else {
              // info names the colour that mates, while the entry speaks for the side to move:
              // with Black to move, tb_WMATE makes mover_wins false and mine has to be even.
              bool mover_wins = (info == tb_WMATE) == (stm == 0);
              int mine = e - 1;  // plies; odd when the side to move wins
              same = e != egbb::ENTRY_DRAW && e != egbb::ENTRY_NONE &&
                     bool(mine & 1) == mover_wins && unsigned(mine) == plies;
            }
            // The increment happens only on a mismatch, so all of them are counted but no more
            // than five are printed per piece.
            if (!same && ++wrong <= 5)
              ADD_FAILURE() << "k" << "qrbnp"[piece - 2] << "k stm " << stm << " wk " << wk
                            << " bk " << bk << " man " << sq << ": ours " << int(e)
                            << ", Gaviota info " << info << " plies " << plies;
          }
    EXPECT_EQ(wrong, 0);
    // Guards against is_legal turning so much away that the agreement proves little.
    EXPECT_GT(compared, 300000);
  }
  // Teardown undoes the set-up in reverse: the cache, then the tables, then the path list they
  // were opened with.
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
#endif
}

}  // namespace
