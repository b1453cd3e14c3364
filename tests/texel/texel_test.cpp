// The position files, the self-play generator and the tuner's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "position_file.h"
#include "search/searcher.h"
#include "selfplay.h"
#include "tuner.h"

namespace {

const std::string SAMPLE = std::string(TALVERN_SOURCE_DIR) + "/tests/texel/sample.txt";

class Texel : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the tests share one initialised engine and its
  // global weights. The folder is set first because personalities are looked up by name in it.
  static void SetUpTestSuite() {
    personality_folder = std::string(TALVERN_SOURCE_DIR) + "/personality/";
    std::string error;
    ASSERT_TRUE(init_search_engine("default", error)) << error;
  }
  // The folder is emptied on each call, because the worker and the tuner resume from what they
  // find there and leftovers of an earlier run would change the result. A second call with the
  // same name therefore wipes what the first one held. The path comes back without a trailing
  // slash.
  std::string temp_folder(const char* name) {
    const std::string path = ::testing::TempDir() + "texel-" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }
};

// Joins the first n words with single spaces and stops early if the text has fewer. With n = 5, a
// FEN ending in "- 3 20" keeps the halfmove clock 3 and drops the move number 20.
std::string first_fields(const std::string& fen, int n) {
  std::istringstream in(fen);
  std::string word, out;
  for (int i = 0; i < n && in >> word; i++) out += (i ? " " : "") + word;
  return out;
}

// Binary mode keeps the bytes as they are on disk, so the size of the string can serve as a file
// offset. A file that can't be opened gives an empty string.
std::string file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST_F(Texel, PackedPositionsGiveTheirFenBack) {
  const char* fens[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/8/4k3/8/2K5/8/3P4/8 b - - 12 40",
      "r3k3/8/8/8/8/8/8/4K2R w Kq - 3 20",
  };
  auto s = std::make_unique<Position>();
  auto back = std::make_unique<Position>();
  for (const char* fen : fens) {
    ASSERT_TRUE(s->set_fen(fen)) << fen;
    const PackedPosition p = pack_position(*s, RESULT_BLACK, 77);
    EXPECT_FALSE(is_trailer(p));
    EXPECT_EQ(packed_result(p), RESULT_BLACK);
    // The move number, the sixth field, is left out of the comparison; the halfmove clock, as the
    // 12 in the fourth FEN, has to survive packing.
    EXPECT_EQ(first_fields(packed_fen(p), 5), first_fields(fen, 5));
    ASSERT_TRUE(unpack_position(p, *back));
    EXPECT_EQ(back->hash_key, s->hash_key) << fen;
  }
  GameTrailer t;
  // 70000 ms is more than 65535, so a 16-bit field for the time would fail here.
  t.game = 9, t.kept = 41, t.plies = 133, t.ms = 70000, t.result = RESULT_WHITE;
  const PackedPosition p = pack_trailer(t);
  ASSERT_TRUE(is_trailer(p));
  const GameTrailer u = unpack_trailer(p);
  EXPECT_EQ(u.game, 9u);
  EXPECT_EQ(u.kept, 41u);
  EXPECT_EQ(u.plies, 133u);
  EXPECT_EQ(u.ms, 70000u);
  EXPECT_EQ(u.result, RESULT_WHITE);
}

TEST_F(Texel, TextPositionsAndTheirErrors) {
  std::vector<PackedPosition> ps;
  std::string error;
  ASSERT_TRUE(read_text_positions(SAMPLE, ps, error)) << error;
  ASSERT_GT(ps.size(), 100u);
  EXPECT_EQ(ps.front().game, 0u);  // the game numbers of the dump
  EXPECT_EQ(ps.back().game, 5u);

  const std::string bad = temp_folder("text") + "/bad.txt";
  for (const char* line : {"8/8/8/8/8/8/8/8 w - - | 1-0\n", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 2-0\n",
                           "4k3/8/8/8/8/8/8/4K3 w - - 0 1 1-0\n"}) {
    std::ofstream(bad) << "# comment\n" << START_FEN << " | 1/2\n" << line;
    ps.clear();
    error.clear();
    EXPECT_FALSE(read_text_positions(bad, ps, error)) << line;
    EXPECT_NE(error.find(":3:"), std::string::npos) << error;
  }
}

TEST_F(Texel, QuietPositions) {
  struct Case {
    const char* fen;
    bool quiet;
  } cases[] = {
      {START_FEN, true},
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", false},   // the queen hangs to the pawn
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", false},     // in check
      {"4k3/8/8/3q4/4P3/8/8/4K3 b - - 0 1", false},   // the queen takes the pawn
      {"4k3/pp6/8/8/8/8/PP6/4K3 w - - 0 1", true},
  };
  auto s = std::make_unique<Searcher>();
  for (const Case& c : cases) {
    ASSERT_TRUE(s->set_fen(c.fen)) << c.fen;
    EXPECT_EQ(is_quiet(*s), c.quiet) << c.fen;
  }
}

// The same game number and run header must give the same game. The trailer's time is left out of
// the comparison, since it may differ between two runs.
TEST_F(Texel, GamesRepeatAndKeepOnlyQuietPositions) {
  RunHeader run;
  run.seed = 3, run.nodes = 300, run.random_plies = 6, run.games = 2;
  std::vector<PackedPosition> a, b;
  const GameTrailer ta = play_game(1, run, a);
  const GameTrailer tb = play_game(1, run, b);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(ta.plies, tb.plies);
  EXPECT_EQ(ta.kept, a.size());
  auto s = std::make_unique<Searcher>();
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(packed_fen(a[i]), packed_fen(b[i]));
    // Every kept position carries the final result of its game, which is known only once the game
    // has ended.
    EXPECT_EQ(packed_result(a[i]), ta.result);
    ASSERT_TRUE(unpack_position(a[i], *s));
    EXPECT_TRUE(is_quiet(*s)) << packed_fen(a[i]);
  }
}

TEST_F(Texel, AnInterruptedWorkerResumesAfterItsLastWholeGame) {
  RunHeader run;
  run.seed = 5, run.nodes = 300, run.random_plies = 6, run.games = 3;
  std::string error;
  const std::string whole = temp_folder("whole"), cut = temp_folder("cut");
  ASSERT_TRUE(run_worker(whole, run, 0, error)) << error;
  const std::string file = whole + "/part-0.tpos";
  PositionFile pf;
  ASSERT_TRUE(read_position_file(file, pf, error)) << error;
  ASSERT_EQ(pf.games.size(), 3u);

  // The run stopped halfway through a record of the last game.
  const std::string bytes = file_bytes(file);
  // The file is made of 32-byte records: one header, then for each game its kept positions and one
  // trailer. This is the offset where the third game starts: with 10 and 12 kept positions, 32 *
  // (1 + 10 + 1 + 12 + 1) = 800.
  const size_t last_game = 32 * (1 + pf.games[0].kept + 1 + pf.games[1].kept + 1);
  // 45 bytes more are one whole record and 13 bytes of the next, so the cut leaves both a game
  // without its trailer and a torn record.
  std::ofstream(cut + "/part-0.tpos", std::ios::binary).write(bytes.data(), std::streamsize(last_game + 45));
  ASSERT_TRUE(read_position_file(cut + "/part-0.tpos", pf, error));
  EXPECT_EQ(pf.games.size(), 2u);
  ASSERT_TRUE(run_worker(cut, run, 0, error)) << error;
  // The same games again; only the time each took may differ.
  PositionFile again;
  // Read again because pf was overwritten with the contents of the cut file.
  ASSERT_TRUE(read_position_file(file, pf, error));
  ASSERT_TRUE(read_position_file(cut + "/part-0.tpos", again, error));
  // The resumed file must be as long as the uninterrupted one and complete to its last byte, which
  // shows that the torn tail was replaced and not appended to.
  EXPECT_EQ(again.complete_bytes, long(bytes.size()));
  ASSERT_EQ(again.positions.size(), pf.positions.size());
  EXPECT_EQ(std::memcmp(again.positions.data(), pf.positions.data(), pf.positions.size() * sizeof(PackedPosition)), 0);
  ASSERT_EQ(again.games.size(), 3u);
  for (size_t g = 0; g < 3; g++) {
    EXPECT_EQ(again.games[g].game, pf.games[g].game);
    EXPECT_EQ(again.games[g].kept, pf.games[g].kept);
    EXPECT_EQ(again.games[g].plies, pf.games[g].plies);
    EXPECT_EQ(again.games[g].result, pf.games[g].result);
  }

  // A folder begun with other settings is refused, so games of two different runs don't mix in one
  // file.
  RunHeader other = run;
  other.nodes = 400;
  EXPECT_FALSE(run_worker(cut, other, 0, error));
  EXPECT_NE(error.find("another run"), std::string::npos) << error;
}

TEST_F(Texel, KIsFoundAgain) {
  std::vector<float> scores, results;
  // The results are taken from the curve itself at K = 0.0061, so the fit has an exact answer, and
  // what error remains there comes from rounding to float.
  for (int s = -800; s <= 800; s += 7) {
    scores.push_back(float(s));
    results.push_back(float(expected_result(0.0061, s)));
  }
  EXPECT_NEAR(fit_k(scores, results, 2), 0.0061, 1e-5);
  EXPECT_NEAR(score_error(scores, results, 0.0061, 2), 0.0, 1e-12);
}

TEST_F(Texel, ModelGradientIsTheErrorsSlope) {
  // The coefficients are stored sparsely: those of position p lie from begin[p] up to, but not
  // including, begin[p + 1], so begin has one entry more than base. Position 0 owns entries 0 and
  // 1, and position 2 owns none. With the delta below, position 0 scores 30 + 4 * 1.5 + (-3) *
  // (-2) = 42.
  LinearSet s;
  s.base = {30, -120, 400, 0};
  s.result = {1, 0, 0.5, 1};
  s.begin = {0, 2, 3, 3, 5};
  s.weight = {0, 1, 1, 0, 2};
  s.coef = {1.5f, -2.0f, 0.5f, 3.0f, 1.0f};
  const std::vector<double> delta = {4, -3, 10};
  std::vector<double> grad;
  model_error(s, delta, 0.005, 1, &grad);
  // Each weight's gradient is checked against a central difference: the error at 1e-4 above less
  // the error at 1e-4 below, divided by the distance of 2e-4.
  for (size_t i = 0; i < delta.size(); i++) {
    std::vector<double> up = delta, down = delta;
    up[i] += 1e-4, down[i] -= 1e-4;
    const double slope = (model_error(s, up, 0.005, 1, nullptr) - model_error(s, down, 0.005, 1, nullptr)) / 2e-4;
    EXPECT_NEAR(grad[i], slope, 1e-9) << i;
  }
}

// The model measured on the engine predicts its evaluation at other weights
// (White's view, for either side to move): a scale, a piece value and a
// square entry (both kept in the positions' running sums), a pawn term.
TEST_F(Texel, MeasuredModelPredictsTheEvaluation) {
  std::vector<PackedPosition> ps;
  std::string error;
  ASSERT_TRUE(read_text_positions(SAMPLE, ps, error)) << error;
  ps.resize(60);
  PersonalityWeights scales;
  TableWeights tables;
  struct Case {
    // A reference to the engine's live weights: setting a value through it changes what evaluate
    // returns.
    TunableWeights& w;
    std::vector<std::pair<const char*, int>> moves;
    double tolerance;  // scaled and blended terms are truncated one by one
  } cases[] = {
      {scales, {{"mobility_scale", 20}}, 2},
      {tables, {{"piece_value_mg[3]", 40}, {"knight_pst_eg[27]", -15}, {"passed_pawn_mg[4]", 30}}, 3},
  };
  auto s = std::make_unique<Searcher>();
  for (Case& c : cases) {
    TunableWeights& w = c.w;
    std::vector<int> steps;
    for (int i = 0; i < w.count(); i++) steps.push_back(weight_step(w.get(i)));
    for (bool central : {true, false}) {
      LinearSet set;
      ASSERT_TRUE(measure_linear_set(ps, w, steps, central, 2, temp_folder("model"), set, error)) << error;
      ASSERT_EQ(set.size(), ps.size());
      std::vector<double> delta(size_t(w.count()), 0.0);
      std::vector<std::pair<int, int>> before;
      for (auto [name, by] : c.moves) {
        int i = 0;
        while (i < w.count() && w.name(i) != name) i++;
        ASSERT_LT(i, w.count()) << name;
        // The old value is noted before the change so that it can be put back after the
        // comparison.
        before.emplace_back(i, w.get(i));
        delta[size_t(i)] = by;
        w.set(i, w.get(i) + by);
      }
      int moved = 0;
      for (size_t p = 0; p < ps.size(); p++) {
        ASSERT_TRUE(unpack_position(ps[p], *s));
        EvalResult r;
        const int e = evaluate(*s, r, EVAL_FULL);
        // evaluate scores for the side to move, while the model uses White's view: 35 with Black
        // to move becomes -35.
        const int white = s->player == WHITE ? e : -e;
        EXPECT_NEAR(model_score(set, p, delta.data()), white, c.tolerance) << packed_fen(ps[p]) << " " << central;
        // Counts the positions whose score really changed. Without the check below, a weight
        // change that had no effect would pass, as the model would merely repeat its base scores.
        moved += std::abs(white - set.base[p]) > 2;
      }
      // The weights are global, so they must be restored before the next measurement takes its
      // base scores from them.
      for (auto [i, v] : before) w.set(i, v);
      EXPECT_GT(moved, 10);
    }
  }
}

TEST_F(Texel, FittedValuesGoIntoThePersonalityText) {
  // The text covers three cases: a name inside a comment stays untouched, a value that shares its
  // line with another is replaced in place, and a name that isn't there is added at the end.
  const std::string base = "# comment mobility_scale 100\ncheck_ext 8\nmobility_scale 100 lazy_margin 200\n";
  EXPECT_EQ(personality_with(base, {{"mobility_scale", 93}, {"exchange_bonus", 41}}),
            "# comment mobility_scale 100\ncheck_ext 8\nmobility_scale 93 lazy_margin 200\n"
            "# Fitted to game results.\nexchange_bonus 41\n");
}

TEST_F(Texel, TheTunerResumesAndWritesAPersonality) {
  const std::string folder = temp_folder("tuner");
  // The command ends in the option's name so that each call can append its own epoch count.
  const std::string run = std::string("cd ") + TALVERN_SOURCE_DIR + " && " + TALVERN_TUNER_BINARY + " " + folder +
                          " --data " + SAMPLE + " --held-out 20 -j 2 --relinearize 5 --report 5 --out " + folder +
                          "/out.per --epochs ";
  // Runs a command and returns its output with the error stream merged in; a non-zero exit status
  // fails the test and shows the text.
  auto output = [](const std::string& command) {
    std::string text;
    if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, p)) text += buf;
      EXPECT_EQ(pclose(p), 0) << text;
    }
    return text;
  };
  const std::string first = output(run + "10");
  EXPECT_NE(first.find("before: training error"), std::string::npos) << first;
  // The epoch count is a total and not an addition: the second run picks up at 10 and goes on to
  // 20. Reports come every 5 epochs, so a line for epoch 5 would mean that it had started over.
  const std::string second = output(run + "20");
  EXPECT_NE(second.find("resumed at epoch 10"), std::string::npos) << second;
  EXPECT_NE(second.find("epoch 20:"), std::string::npos) << second;
  EXPECT_EQ(second.find("epoch 5:"), std::string::npos) << second;
  PersonalityParams p = personality_params[0];
  std::string messages;
  // Points the global folder at the tuner's output for one load; it is set back afterwards because
  // the whole suite shares it.
  personality_folder = folder + "/";
  ASSERT_TRUE(load_personality("out", p, messages)) << messages;
  personality_folder = std::string(TALVERN_SOURCE_DIR) + "/personality/";
  EXPECT_EQ(messages, "");
  EXPECT_EQ(p.check_ext, personality_params[0].check_ext);
}

}  // namespace
