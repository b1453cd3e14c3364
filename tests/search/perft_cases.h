// Published perft counts, one line per position of the standard perft suite,
// each at the deepest depth that keeps the test quick (4, or 5 when small).
#pragma once
#include <cstdint>

// Pairs chess positions with the exact number of leaf nodes in their legal move tree, so that a
// move generator can be checked by walking the tree and comparing totals. Both tables use the same
// record: one holds ordinary chess, the other Chess960, where king and rooks may start on other
// files and castling needs its own cases. A wrong total shows that some move was missed, invented
// or not undone properly, but not which one; counting below each root move in turn narrows it
// down. The data is constant and needs no set-up, and the tables are inline, so several test
// sources can include them and share one definition.
struct PerftCase {
  // The rows come in two forms, and a reader has to accept both. Ordinary rows stop after the en
  // passant field, while Chess960 rows go on with the two move counters. Castling rights are KQkq
  // in the first table but mostly rook files in the second: GEge in its first row means rooks on
  // the g and e files, capitals for White. Its second row still says KQkq with rooks on b and g,
  // so K must resolve to the g rook and Q to the b rook. The pointer refers to a string literal,
  // which lives as long as the program and is never freed.
  const char* fen;
  // Counted in plies, single moves by one side, so 4 means two moves by each player. The count
  // beside it holds for exactly this depth, and neither may be changed without the other. From the
  // usual starting position the totals run 20, 400, 8902 and 197281 for depths 1 to 4, so stopping
  // one ply early or late is off by a factor of twenty or more, not by a little. Chess960 rows use
  // 3, apart from the first three, which use 4.
  int depth;
  // Counts move sequences of exactly the given depth, not distinct positions: two orders of the
  // same moves that reach one position count twice. A line that ends earlier in mate or stalemate
  // adds nothing, and a promotion counts as four moves, one for each piece. Repetition and the
  // fifty-move rule don't cut lines short, so a walk that stops at such draws may come out too
  // low. The largest total here, 4085603, would fit in 32 bits, but deeper counts soon do not: the
  // starting position passes that limit at depth 8.
  uint64_t leaves;
};

// Rows are grouped by what they strain: castling, then knights, bishops, rooks, queens, pawns and
// promotions. Many have a partner with colours swapped and the board flipped, which must give the
// same total: White's lone h1 rook with K and Black's lone h8 rook with k both give 133987, so a
// mismatch points at code that treats the sides differently. The last row tests en passant: b5xc6
// would block the a8 bishop's check, but it takes both pawns off the fifth rank and opens the a5
// rook's line to the king on d5, so it is illegal.
inline constexpr PerftCase PERFT_SUITE[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"4k3/8/8/8/8/8/8/4K2R w K -", 5, 133987},
    {"4k3/8/8/8/8/8/8/R3K3 w Q -", 5, 145232},
    {"4k2r/8/8/8/8/8/8/4K3 w k -", 5, 47635},
    {"r3k3/8/8/8/8/8/8/4K3 w q -", 5, 52710},
    {"4k3/8/8/8/8/8/8/R3K2R w KQ -", 5, 532933},
    {"r3k2r/8/8/8/8/8/8/4K3 w kq -", 5, 118882},
    {"8/8/8/8/8/8/6k1/4K2R w K -", 5, 37735},
    {"8/8/8/8/8/8/1k6/R3K3 w Q -", 5, 80619},
    {"4k2r/6K1/8/8/8/8/8/8 w k -", 5, 10485},
    {"r3k3/1K6/8/8/8/8/8/8 w q -", 5, 20780},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 4, 314346},
    {"r3k2r/8/8/8/8/8/8/1R2K2R w Kkq -", 4, 328965},
    {"r3k2r/8/8/8/8/8/8/2R1K2R w Kkq -", 4, 312835},
    {"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq -", 4, 316214},
    {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk -", 4, 334705},
    {"2r1k2r/8/8/8/8/8/8/R3K2R w KQk -", 4, 317324},
    {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq -", 4, 320792},
    {"4k3/8/8/8/8/8/8/4K2R b K -", 5, 47635},
    {"4k3/8/8/8/8/8/8/R3K3 b Q -", 5, 52710},
    {"4k2r/8/8/8/8/8/8/4K3 b k -", 5, 133987},
    {"r3k3/8/8/8/8/8/8/4K3 b q -", 5, 145232},
    {"4k3/8/8/8/8/8/8/R3K2R b KQ -", 5, 118882},
    {"r3k2r/8/8/8/8/8/8/4K3 b kq -", 5, 532933},
    {"8/8/8/8/8/8/6k1/4K2R b K -", 5, 10485},
    {"8/8/8/8/8/8/1k6/R3K3 b Q -", 5, 20780},
    {"4k2r/6K1/8/8/8/8/8/8 b k -", 5, 37735},
    {"r3k3/1K6/8/8/8/8/8/8 b q -", 5, 80619},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", 4, 314346},
    {"r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -", 4, 334705},
    {"r3k2r/8/8/8/8/8/8/2R1K2R b Kkq -", 4, 317324},
    {"r3k2r/8/8/8/8/8/8/R3K1R1 b Qkq -", 4, 320792},
    {"1r2k2r/8/8/8/8/8/8/R3K2R b KQk -", 4, 328965},
    {"2r1k2r/8/8/8/8/8/8/R3K2R b KQk -", 4, 312835},
    {"r3k1r1/8/8/8/8/8/8/R3K2R b KQq -", 4, 316214},
    {"8/1n4N1/2k5/8/8/5K2/1N4n1/8 w - -", 5, 570726},
    {"8/1k6/8/5N2/8/4n3/8/2K5 w - -", 5, 223507},
    {"8/8/4k3/3Nn3/3nN3/4K3/8/8 w - -", 5, 1198299},
    {"K7/8/2n5/1n6/8/8/8/k6N w - -", 5, 38348},
    {"k7/8/2N5/1N6/8/8/8/K6n w - -", 5, 92250},
    {"8/1n4N1/2k5/8/8/5K2/1N4n1/8 b - -", 5, 582642},
    {"8/1k6/8/5N2/8/4n3/8/2K5 b - -", 5, 288141},
    {"8/8/3K4/3Nn3/3nN3/4k3/8/8 b - -", 5, 281190},
    {"K7/8/2n5/1n6/8/8/8/k6N b - -", 5, 92250},
    {"k7/8/2N5/1N6/8/8/8/K6n b - -", 5, 38348},
    {"B6b/8/8/8/2K5/4k3/8/b6B w - -", 5, 1320507},
    {"8/8/1B6/7b/7k/8/2B1b3/7K w - -", 5, 1713368},
    {"k7/B7/1B6/1B6/8/8/8/K6b w - -", 5, 787524},
    {"K7/b7/1b6/1b6/8/8/8/k6B w - -", 5, 310862},
    {"B6b/8/8/8/2K5/5k2/8/b6B b - -", 5, 530585},
    {"8/8/1B6/7b/7k/8/2B1b3/7K b - -", 5, 1591064},
    {"k7/B7/1B6/1B6/8/8/8/K6b b - -", 5, 310862},
    {"K7/b7/1b6/1b6/8/8/8/k6B b - -", 5, 787524},
    {"7k/RR6/8/8/8/8/rr6/7K w - -", 4, 104342},
    {"R6r/8/8/2K5/5k2/8/8/r6R w - -", 4, 771461},
    {"7k/RR6/8/8/8/8/rr6/7K b - -", 4, 104342},
    {"R6r/8/8/2K5/5k2/8/8/r6R b - -", 4, 771368},
    {"6kq/8/8/8/8/8/8/7K w - -", 5, 14893},
    {"6qk/8/8/8/8/8/8/7K b - -", 5, 105749},
    {"6KQ/8/8/8/8/8/8/7k b - -", 5, 14893},
    {"K7/8/8/3Q4/4q3/8/8/7k w - -", 5, 166741},
    {"K7/8/8/3Q4/4q3/8/8/7k b - -", 5, 166741},
    {"8/8/8/8/8/K7/P7/k7 w - -", 5, 1347},
    {"8/8/8/8/8/7K/7P/7k w - -", 5, 1347},
    {"K7/p7/k7/8/8/8/8/8 w - -", 5, 342},
    {"7K/7p/7k/8/8/8/8/8 w - -", 5, 342},
    {"8/2k1p3/3pP3/3P2K1/8/8/8/8 w - -", 5, 7028},
    {"8/8/8/8/8/K7/P7/k7 b - -", 5, 342},
    {"8/8/8/8/8/7K/7P/7k b - -", 5, 342},
    {"K7/p7/k7/8/8/8/8/8 b - -", 5, 1347},
    {"7K/7p/7k/8/8/8/8/8 b - -", 5, 1347},
    {"8/2k1p3/3pP3/3P2K1/8/8/8/8 b - -", 5, 5408},
    {"8/8/8/8/8/4k3/4P3/4K3 w - -", 5, 1814},
    {"4k3/4p3/4K3/8/8/8/8/8 b - -", 5, 1814},
    {"8/8/7k/7p/7P/7K/8/8 w - -", 5, 1969},
    {"8/8/k7/p7/P7/K7/8/8 w - -", 5, 1969},
    {"8/8/3k4/3p4/3P4/3K4/8/8 w - -", 5, 8296},
    {"8/3k4/3p4/8/3P4/3K4/8/8 w - -", 5, 23599},
    {"8/8/3k4/3p4/8/3P4/3K4/8 w - -", 5, 21637},
    {"k7/8/3p4/8/3P4/8/8/7K w - -", 5, 3450},
    {"8/8/7k/7p/7P/7K/8/8 b - -", 5, 1969},
    {"8/8/k7/p7/P7/K7/8/8 b - -", 5, 1969},
    {"8/8/3k4/3p4/3P4/3K4/8/8 b - -", 5, 8296},
    {"8/3k4/3p4/8/3P4/3K4/8/8 b - -", 5, 21637},
    {"8/8/3k4/3p4/8/3P4/3K4/8 b - -", 5, 23599},
    {"k7/8/3p4/8/3P4/8/8/7K b - -", 5, 3309},
    {"7k/3p4/8/8/3P4/8/8/K7 w - -", 5, 4661},
    {"7k/8/8/3p4/8/8/3P4/K7 w - -", 5, 4786},
    {"k7/8/8/7p/6P1/8/8/K7 w - -", 5, 6112},
    {"k7/8/7p/8/8/6P1/8/K7 w - -", 5, 4354},
    {"k7/8/8/6p1/7P/8/8/K7 w - -", 5, 6112},
    {"k7/8/6p1/8/8/7P/8/K7 w - -", 5, 4354},
    {"k7/8/8/3p4/4p3/8/8/7K w - -", 5, 3013},
    {"k7/8/3p4/8/8/4P3/8/7K w - -", 5, 4271},
    {"7k/3p4/8/8/3P4/8/8/K7 b - -", 5, 5014},
    {"7k/8/8/3p4/8/8/3P4/K7 b - -", 5, 4658},
    {"k7/8/8/7p/6P1/8/8/K7 b - -", 5, 6112},
    {"k7/8/7p/8/8/6P1/8/K7 b - -", 5, 4354},
    {"k7/8/8/6p1/7P/8/8/K7 b - -", 5, 6112},
    {"k7/8/6p1/8/8/7P/8/K7 b - -", 5, 4354},
    {"k7/8/8/3p4/4p3/8/8/7K b - -", 5, 4337},
    {"k7/8/3p4/8/8/4P3/8/7K b - -", 5, 4271},
    {"7k/8/8/p7/1P6/8/8/7K w - -", 5, 6112},
    {"7k/8/p7/8/8/1P6/8/7K w - -", 5, 4354},
    {"7k/8/8/1p6/P7/8/8/7K w - -", 5, 6112},
    {"7k/8/1p6/8/8/P7/8/7K w - -", 5, 4354},
    {"k7/7p/8/8/8/8/6P1/K7 w - -", 5, 7574},
    {"k7/6p1/8/8/8/8/7P/K7 w - -", 5, 7574},
    {"3k4/3pp3/8/8/8/8/3PP3/3K4 w - -", 5, 24122},
    {"7k/8/8/p7/1P6/8/8/7K b - -", 5, 6112},
    {"7k/8/p7/8/8/1P6/8/7K b - -", 5, 4354},
    {"7k/8/8/1p6/P7/8/8/7K b - -", 5, 6112},
    {"7k/8/1p6/8/8/P7/8/7K b - -", 5, 4354},
    {"k7/7p/8/8/8/8/6P1/K7 b - -", 5, 7574},
    {"k7/6p1/8/8/8/8/7P/K7 b - -", 5, 7574},
    {"3k4/3pp3/8/8/8/8/3PP3/3K4 b - -", 5, 24122},
    {"8/Pk6/8/8/8/8/6Kp/8 w - -", 5, 90606},
    {"n1n5/1Pk5/8/8/8/8/5Kp1/5N1N w - -", 4, 124608},
    {"8/PPPk4/8/8/8/8/4Kppp/8 w - -", 5, 1533145},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - -", 4, 182838},
    {"8/Pk6/8/8/8/8/6Kp/8 b - -", 5, 90606},
    {"n1n5/1Pk5/8/8/8/8/5Kp1/5N1N b - -", 4, 124608},
    {"8/PPPk4/8/8/8/8/4Kppp/8 b - -", 5, 1533145},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 4, 182838},
    {"b7/8/8/rPpK4/8/5k2/6p1/7Q w - c6", 5, 724354},
};

// Chess960 positions counted by Stockfish with UCI_Chess960 on: three starts,
// and positions from random games whose root moves include castling of the
// shape named (the king crossing its rook's square or landing on it, the
// king or the rook already on its target, either wing).
inline constexpr PerftCase PERFT_960[] = {
    {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", 4, 197094},
    {"nrbkqbrn/pppppppp/8/8/8/8/PPPPPPPP/NRBKQBRN w KQkq - 0 1", 4, 136992},
    {"rkrbbnnq/pppppppp/8/8/8/8/PPPPPPPP/RKRBBNNQ w CAca - 0 1", 4, 195650},
    {"q1rknr1b/1p1p4/1n4p1/2pbp3/p3PppP/P1PN1B2/1PQPKP2/N1R2RB1 b fc - 1 14", 3, 28877},  // king crosses rook
    {"nqrk2rn/1ppb4/7b/4ppp1/p4P1p/1NPPP3/PP4PP/1QRKB1RN b GCgc - 1 10", 3, 23823},  // king crosses rook
    {"q1rknrbn/bpppppp1/8/p6p/7P/2PN2N1/PP1PPPP1/QBRK1RB1 b FCfc - 1 4", 3, 17677},  // king crosses rook
    {"rnbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/RNBBQKRN w GAga - 0 1", 3, 8904},  // king crosses rook
    {"1nbrkr2/pp1p1pbQ/n1p1p3/6p1/2P3Pp/7P/NP1NPP2/2BRK1RB w GDd - 1 15", 3, 26506},  // king crosses rook
    {"qnrbbkrn/p1p2p2/3p2pp/1p2p3/6PP/P5K1/1PPPPP2/QNRBBR1N b gc - 1 6", 3, 16165},  // king crosses rook
    {"brkbq1r1/1pppp1p1/6n1/p4pnp/Q2PP3/PP3B1P/2P2PP1/BRK2NRN w GBgb - 2 10", 3, 25977},  // king on target
    {"1rkqb1r1/pp2p2p/4n1p1/2pp4/2B2pP1/P1P2PB1/1PQPP2P/NRK1bNR1 w GBgb - 3 13", 3, 36202},  // king on target
    {"r1qbbn1k/p2pNp1r/np4pp/2p1p1Q1/4P1P1/3P4/PPP2P1P/RN1BB1KR w HA - 3 13", 3, 31308},  // king on target
    {"b1qnr1kr/b1ppp1pp/1p6/p4p2/PP1nP1PP/8/2PPRP2/BBQN1NKR b Hhe - 0 7", 3, 39481},  // king on target
    {"br2q1kr/1n3pb1/1pp1p3/pB2BNQp/PP2PP2/8/nRPP2PP/2N3KR b Hh - 1 16", 3, 28946},  // king on target
    {"n2k1qrn/pr2pp2/1pb3p1/4b3/P1p1P1BP/1N6/1P1P1PP1/1RK1B1RN w GB - 0 13", 3, 23662},  // king on target
    {"1rnb1kr1/p2q2p1/1p2p1n1/2p1p1Qp/2PP4/P4PP1/1Pb4P/BRN1RK2 b gb - 0 17", 3, 50532},  // king side
    {"2r1krnq/1Q2p1p1/Bp1p1p1p/p1p1n3/1P1P4/2P2b1N/P3PP1P/BR1NKR2 w Ffc - 4 14", 3, 48809},  // king side
    {"1r1kb1rb/n1ppppp1/8/pp5p/1P1nP3/P2q3P/Q1PP1PR1/1RK1BN1B b gb - 0 14", 3, 46466},  // queen side
    {"bb1rk2r/p3ppq1/3nn1p1/2pB3p/1p1P4/2P1N3/PP2PPPP/B1NR1KQR b hd - 0 10", 3, 50935},  // rook on target
    {"rqnk1r1b/pp1pp1pp/2pn1p2/8/P7/1N2P1PP/1PPP1P2/RQ1KNRBB b FAfa - 0 5", 3, 20266},  // rook on target
    {"4rkrb/1qp1p1p1/1p1p1p2/pb5p/nnP1P1PP/P2N1B2/3PRP2/B1QN1K1R b ge - 1 16", 3, 43908},  // king crosses rook
    {"rbbnkr1n/1ppp1q1p/5p2/p3p1p1/P5P1/1P1PN3/2PBPP1P/RB1K1RQN b fa - 4 8", 3, 22133},  // king crosses rook
    {"rqnbbkrn/pppppppp/8/8/8/8/PPPPPPPP/RQNBBKRN w GAga - 0 1", 3, 8958},  // king crosses rook
    {"2rk2nb/p4bp1/2ppp1Qr/3n1Pqp/pPP3P1/4p3/5B1P/N1RK1R1B b c - 0 20", 3, 43345},  // king crosses rook
    {"b1rk1rqb/p4ppp/2pppP2/2p5/8/N1PPP1P1/PPn1NQn1/B1RK1R2 w C - 1 18", 3, 21040},  // king crosses rook
    {"3nqknr/bb1p1ppp/5r2/2p1p3/Pp2P1P1/5P2/1PPPNN1P/BBR2K1R w HCh - 0 11", 3, 23896},  // king crosses rook
    {"brk2brn/ppppqppp/4n3/4B3/4PP2/1P6/P1PP2PP/1RKNQBRN b GBgb - 0 4", 3, 37480},  // king on target
    {"2rq2kr/n1n1p2p/3p1b2/ppP2pp1/P1N1PPPP/2P2Q2/3P3R/B1NR1BK1 b Dh - 0 19", 3, 45254},  // king on target
    {"nrk1brn1/4b1qp/1pp3p1/p3pp2/3pP1BP/PPP5/2KP1PP1/NR2BRNQ b fb - 1 12", 3, 31463},  // king on target
    {"nn2rb1r/2p1pppk/pp2q2p/3p4/P3NP2/3PP2b/1PP1BR1P/N1B1Q1KR w H - 0 12", 3, 27608},  // king on target
    {"nrkbbr1q/pppp4/4p2p/5p2/P1PP2p1/1N2PPP1/1P2B1nP/1RK1BNQ1 w Bb - 0 12", 3, 25303},  // king on target
    {"r1k1bbrq/pp1pB1pp/n1n2p2/2p5/5P2/6P1/PPPPPN1P/RNK2BRQ b GAga - 1 5", 3, 25974},  // king on target
    {"bbnnrk1r/ppppppqp/6p1/8/3P4/2P3P1/PP2PP1P/BBNNRKQR b HEhe - 0 3", 3, 18096},  // king side
    {"rk2b3/pp1pb1pp/2r1np1P/2p2q2/PPP1P3/2R3N1/1n2PNP1/1KR1BBQ1 b a - 2 17", 3, 56069},  // queen side
    {"br1krbn1/pppppp1p/1n3qp1/8/3PP3/1N4P1/PPP2P1P/BR1KRBNQ b EBeb - 2 4", 3, 37142},  // queen side
    {"q1brkr1b/1ppp1p1p/p1n1pn2/6p1/2P4N/2N5/PP1PPPPP/Q1BRKR1B b FDfd - 3 6", 3, 19973},  // rook on target
    {"n2rkbqr/pp2pppp/2p5/3p4/Pn4b1/N1P2P2/1P1PPQPP/N1BRKB1R b HDhd - 4 6", 3, 27564},  // rook on target
    {"bn1rk3/q2p1r2/p4p1n/1Pp1p2p/P5pP/1PN1PN2/2P2PP1/B1QRKR1B b Fd - 0 15", 3, 26116},  // rook on target
    {"bqrkr2B/ppn1pp2/3p1n2/2p3p1/1PP1PN1p/3P4/P2Q1PPP/R2NKR1B w F - 6 11", 3, 27530},  // rook on target
    {"Bnrqkrb1/3ppp2/p6p/1np3p1/PPPB1b2/N5PP/3PP3/NR1QKR2 w Ffc - 0 14", 3, 50882},  // rook on target
};
