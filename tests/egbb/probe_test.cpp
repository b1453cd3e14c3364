// The probe's answers: the score rule, 99999 for what it cannot answer, and
// damaged or missing files left unanswered; the shared library's entry points.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "egbb/bitbase_file.h"
#include "egbb_fixture.h"

namespace {

namespace fs = std::filesystem;
using egbb::NO_ANSWER;

// The expected scores fall by 100 a ply up to 27 plies, 10000 - 27 * 100 = 7300, then by one a ply
// to a floor of 7200: 69 plies give 7300 - 42 = 7258. Losses follow the same scale with the sign
// turned.
TEST(BitbaseScore, RuleFromDistance) {
  struct Case {
    int plies;  // distance to mate for the side to move; odd wins, even loses
    int score;
  } cases[] = {{0, -10000}, {1, 9900}, {2, -9800}, {27, 7300}, {28, -7299},
               {29, 7298},  {69, 7258}, {85, 7242}, {127, 7200}, {200, -7200}};
  // A table entry holds plies + 1, so being mated already is entry 1.
  for (const Case& c : cases) EXPECT_EQ(egbb::score_of_entry(uint8_t(c.plies + 1)), c.score) << c.plies;
  EXPECT_EQ(egbb::score_of_entry(egbb::ENTRY_DRAW), 0);
  // Every longer win scores strictly less, and above the search's largest
  // correction of 100 * 70.
  for (int d = 1; d + 2 <= 127; d += 2) {
    // d steps over the odd plies, which are wins; the last pair compared is 125 against 127.
    EXPECT_GT(egbb::score_of_entry(uint8_t(d + 1)), egbb::score_of_entry(uint8_t(d + 3))) << d;
    EXPECT_GT(egbb::score_of_entry(uint8_t(d + 1)) - 7000, 0);
  }
}

// A folder with the 3-man tables, for the tests that spoil files.
struct TempTables : ::testing::Test {
  std::string folder;
  void SetUp() override {
    // The process id and the test name keep test processes that run at once out of each other's
    // folders.
    folder = (fs::temp_directory_path() / ("egbb-probe-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string() + "/";
    fs::create_directories(folder);
    // The tables stay in memory for the whole process and are written out afresh for each test, so
    // a spoiled file does not reach the next one.
    const egbb::TableSet& t = egbb_test::three_man_tables();
    for (const char* name : {"kqk", "krk", "kbk", "knk", "kpk"}) {
      int id = egbb::ending_by_name(name);
      ASSERT_TRUE(egbb::write_table(folder, id, t.data[id], 0));
    }
  }
  void TearDown() override { fs::remove_all(folder); }
  void spoil(const char* name, long offset) {
    std::fstream f(folder + name + ".egbb", std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(offset);
    char c = char(f.get());
    // get() moved the shared file position on by one, and a file stream needs a seek between
    // reading and writing.
    f.seekp(offset);
    // XOR with a nonzero value is sure to change the byte, while the file keeps its length.
    f.put(char(c ^ 0x5a));
  }
};

constexpr int A1 = 0, D1 = 3, E1 = 4, E2 = 12, E3 = 20, E8 = 60;

TEST_F(TempTables, ProbesAndRefusesWhatItCannotAnswer) {
  egbb::TableStore store;
  EXPECT_EQ(store.load(folder.substr(0, folder.size() - 1), 0, 1), 5) << "without its separator";
  ASSERT_EQ(store.load(folder, 0, 1), 5);
  int win = store.probe(0, E1, E8, egbb::W_QUEEN, D1, 0, 0, 0, 0);
  EXPECT_GT(win, 7200);
  EXPECT_LT(win, 10000);
  EXPECT_LT(store.probe(1, E1, E8, egbb::W_QUEEN, D1, 0, 0, 0, 0), -7200) << "Black loses";
  // The same men in any slot, and the colours swapped, answer alike.
  EXPECT_EQ(store.probe(0, E1, E8, 0, 0, 0, 0, egbb::W_QUEEN, D1), win);
  // Square ^ 56 mirrors the rank, d1 (3) becoming d8 (59); the kings trade places as the colours
  // do.
  EXPECT_EQ(store.probe(1, E8 ^ 56, E1 ^ 56, egbb::B_QUEEN, D1 ^ 56, 0, 0, 0, 0), win);
  EXPECT_EQ(store.probe(1, A1, E2, egbb::W_ROOK, E3, 0, 0, 0, 0), 0) << "Kxe3 draws";
  EXPECT_EQ(store.probe(0, E1, E8, 0, 0, 0, 0, 0, 0), 0) << "bare kings";

  struct Bad {
    const char* why;
    // Arguments in the probe's order: side, white king, black king, then three piece and square
    // pairs, where piece 0 is an empty slot.
    int a[9];
  } bad[] = {
      {"side 2", {2, E1, E8, 2, D1, 0, 0, 0, 0}},
      {"side -1", {-1, E1, E8, 2, D1, 0, 0, 0, 0}},
      {"square 64", {0, E1, E8, 2, 64, 0, 0, 0, 0}},
      {"square -1", {0, -1, E8, 2, D1, 0, 0, 0, 0}},
      {"empty slot off the board", {0, E1, E8, 2, D1, 0, 99, 0, 0}},
      {"piece 13", {0, E1, E8, 13, D1, 0, 0, 0, 0}},
      {"piece -2", {0, E1, E8, -2, D1, 0, 0, 0, 0}},
      {"a third king", {0, E1, E8, 7, D1, 0, 0, 0, 0}},
      {"two men on one square", {0, E1, E8, 2, E1, 0, 0, 0, 0}},
      {"kings touching", {0, E1, E2, 2, D1, 0, 0, 0, 0}},
      {"pawn on the first rank", {0, E1, E8, 6, D1, 0, 0, 0, 0}},
      {"side not to move in check", {0, E1, E8, 2, E2, 0, 0, 0, 0}},
      {"five men", {0, E1, E8, 2, D1, 3, 0, 9, 63}},
      {"no table: four men", {0, E1, E8, 2, D1, 9, 63, 0, 0}},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(store.probe(b.a[0], b.a[1], b.a[2], b.a[3], b.a[4], b.a[5], b.a[6], b.a[7], b.a[8]),
              NO_ANSWER)
        << b.why;
}

TEST_F(TempTables, DamagedOrMissingFilesAreUnanswered) {
  spoil("kqk", long(egbb::HEADER_SIZE) + 1000);  // an entry: the checksum fails
  spoil("krk", 9);                                // the name in the header
  fs::resize_file(folder + "kbk.egbb", 1000);     // cut short
  fs::remove(folder + "knk.egbb");
  for (int load_type : {0, 1}) {
    egbb::TableStore store;
    // The kqk file still counts as loaded because its damage lies past the header; only the probe
    // below turns it down.
    EXPECT_EQ(store.load(folder, 1 << 20, load_type), 2) << "kqk and kpk pass the header";
    EXPECT_EQ(store.probe(0, E1, E8, egbb::W_QUEEN, D1, 0, 0, 0, 0), NO_ANSWER);
    EXPECT_EQ(store.probe(0, E1, E8, egbb::W_ROOK, D1, 0, 0, 0, 0), NO_ANSWER);
    EXPECT_EQ(store.probe(0, E1, E8, egbb::W_BISHOP, D1, 0, 0, 0, 0), NO_ANSWER);
    EXPECT_EQ(store.probe(0, E1, E8, egbb::W_KNIGHT, D1, 0, 0, 0, 0), NO_ANSWER);
    // The intact kpk table must go on answering beside the spoiled ones.
    EXPECT_NE(store.probe(0, E1, E8, egbb::W_PAWN, E2, 0, 0, 0, 0), NO_ANSWER);
  }
  egbb::TableStore none;
  EXPECT_EQ(none.load(folder + "nowhere/", 1 << 20, 1), 0);
  EXPECT_EQ(none.probe(0, E1, E8, egbb::W_PAWN, E2, 0, 0, 0, 0), NO_ANSWER);
}

TEST_F(TempTables, SharedLibraryEntryPoints) {
  // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the open and not a
  // later call.
  void* lib = dlopen(EGBB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Load = void (*)(char*, int, int);
  using Probe = int (*)(int, int, int, int, int, int, int, int, int);
  auto load = reinterpret_cast<Load>(dlsym(lib, "load_egbb_5men"));
  auto probe = reinterpret_cast<Probe>(dlsym(lib, "probe_egbb_5men"));
  ASSERT_NE(load, nullptr);
  ASSERT_NE(probe, nullptr);
  // This is the mangled form of egbb::generate(int, const TableSet&). If that signature changes,
  // the string must change too, or the lookup finds nothing whatever is exported.
  EXPECT_EQ(dlsym(lib, "_ZN4egbb8generateEiRKNS_8TableSetE"), nullptr) << "only the two exported";
  std::string path = folder;
  load(path.data(), 4 << 20, 1);
  egbb::TableStore store;
  // A store in the test itself gives the reference answers, with load type 0 where the library was
  // given 1.
  store.load(folder, 0, 0);
  int expected = store.probe(0, E1, E8, egbb::W_QUEEN, D1, 0, 0, 0, 0);
  EXPECT_EQ(probe(0, E1, E8, egbb::W_QUEEN, D1, 0, 0, 0, 0), expected);
  // Many threads at once, every answer the same as alone.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&] {
      // All 4096 placements are tried, illegal ones such as touching kings included, and there too
      // both sides must agree.
      for (int sq = 0; sq < 64; sq++)
        for (int bk = 0; bk < 64; bk++)
          if (probe(1, E1, bk, egbb::W_ROOK, sq, 0, 0, 0, 0) !=
              store.probe(1, E1, bk, egbb::W_ROOK, sq, 0, 0, 0, 0))
            wrong++;
    });
  // The threads must be finished before the count is read and before dlclose, as they run code
  // inside the library.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  dlclose(lib);
}

}  // namespace
