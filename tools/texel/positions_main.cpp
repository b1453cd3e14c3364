// Quiet positions from the engine's games against itself, for fitting the
// evaluation's weights.
//
//   talvern-positions play FOLDER [--games N] [--seed S] [--nodes N]
//                     [--random-plies N] [-j N] [--egbb FOLDER/] [--personality NAME]
//   talvern-positions stats FILE|FOLDER ...
//   talvern-positions dump FILE|FOLDER ... [--limit N]
//
// play writes FOLDER/part-<worker>.tpos, one per worker process; running it
// again with the same settings resumes every worker after its last complete
// game, and a finished run only reports. Run from the repository folder (the
// personality files are read from personality/).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "position_file.h"
#include "selfplay.h"

namespace {

// Returns 2, which sets a wrong command line apart from the 1 of a run that failed.
int usage() {
  std::fprintf(stderr,
               "usage: talvern-positions play FOLDER [--games N] [--seed S] [--nodes N] [--random-plies N]\n"
               "                         [-j N] [--egbb FOLDER/] [--personality NAME]\n"
               "       talvern-positions stats FILE|FOLDER ...\n"
               "       talvern-positions dump FILE|FOLDER ... [--limit N]\n");
  return 2;
}

// Reads the value after option i and leaves i on that value, so the caller's loop goes on to the
// next option. On failure out keeps its old value.
bool number_arg(int argc, char** argv, int& i, long long lo, long long hi, long long& out) {
  if (i + 1 >= argc) return false;
  char* end;
  // Base 0 also takes hexadecimal and octal: 0x10 is 16 and 010 is 8. A value too large for the
  // type is clamped by strtoll to its maximum, which lies above the limits used here and is
  // refused.
  const long long v = std::strtoll(argv[++i], &end, 0);
  if (*end || v < lo || v > hi) {
    std::fprintf(stderr, "%s: %s is not a number in %lld..%lld\n", argv[i - 1], argv[i], lo, hi);
    return false;
  }
  out = v;
  return true;
}

const char* result_text(int r) { return r == RESULT_WHITE ? "1-0" : r == RESULT_BLACK ? "0-1" : "1/2"; }

// Games, positions, results and play time of the files named.
struct Totals {
  uint64_t games = 0, positions = 0, plies = 0, ms = 0;
  // Both arrays are indexed by the RESULT_ values: 0 for Black, 1 for drawn, 2 for White.
  uint64_t results[3] = {};
  uint64_t position_results[3] = {};
};

// Adds to t without clearing it, so several paths can be summed by repeated calls. The files need
// no sorting because sums do not depend on order. Every file is read as a packed one, so a text
// file ends in an error here.
bool add_totals(const std::string& path, Totals& t, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    for (const auto& e : fs::directory_iterator(path, ec))
      if (e.path().extension() == ".tpos") files.push_back(e.path().string());
  } else {
    files.push_back(path);
  }
  for (const std::string& file : files) {
    PositionFile pf;
    if (!read_position_file(file, pf, error)) return false;
    for (const GameTrailer& g : pf.games) {
      t.games++, t.positions += g.kept, t.plies += g.plies, t.ms += g.ms;
      // Two bits can hold a 3, and the modulo keeps the index inside the three counters.
      t.results[g.result % 3]++;
    }
    for (const PackedPosition& p : pf.positions) t.position_results[packed_result(p) % 3]++;
  }
  return true;
}

void print_totals(std::FILE* out, const Totals& t) {
  std::fprintf(out, "games %llu (1-0 %llu, 0-1 %llu, 1/2 %llu), mean %.0f plies\n", (unsigned long long)t.games,
               (unsigned long long)t.results[RESULT_WHITE], (unsigned long long)t.results[RESULT_BLACK],
               (unsigned long long)t.results[RESULT_DRAWN], t.games ? double(t.plies) / double(t.games) : 0.0);
  std::fprintf(out, "positions kept %llu (1-0 %llu, 0-1 %llu, 1/2 %llu), %.1f per game\n",
               (unsigned long long)t.positions, (unsigned long long)t.position_results[RESULT_WHITE],
               (unsigned long long)t.position_results[RESULT_BLACK],
               (unsigned long long)t.position_results[RESULT_DRAWN],
               t.games ? double(t.positions) / double(t.games) : 0.0);
  // Workers run side by side, so this sum can be well above the time on the clock: four workers
  // busy for 10 s each give 40 s.
  std::fprintf(out, "play time %.0f s summed over the workers (%.1f ms a game)\n", double(t.ms) / 1000,
               t.games ? double(t.ms) / double(t.games) : 0.0);
}

// Settles the options, the folder and the personality before any process starts, then forks the
// workers, waits for them and reports from the files they leave behind.
int play(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string folder = argv[2];
  RunHeader run;
  run.games = 1000;
  int jobs = 1;
  std::string egbb, personality = "default";
  for (int i = 3; i < argc; i++) {
    long long v;
    const std::string a = argv[i];
    // When number_arg refuses a value the condition is false, no later branch matches the name,
    // and the chain ends in usage().
    if (a == "--games" && number_arg(argc, argv, i, 1, 1LL << 31, v)) run.games = uint32_t(v);
    else if (a == "--seed" && number_arg(argc, argv, i, 0, 1LL << 62, v)) run.seed = uint64_t(v);
    else if (a == "--nodes" && number_arg(argc, argv, i, 1, 1LL << 31, v)) run.nodes = uint32_t(v);
    else if (a == "--random-plies" && number_arg(argc, argv, i, 0, 40, v)) run.random_plies = uint16_t(v);
    else if (a == "-j" && number_arg(argc, argv, i, 1, 256, v)) jobs = int(v);
    else if (a == "--egbb" && i + 1 < argc) egbb = argv[++i];
    else if (a == "--personality" && i + 1 < argc) personality = argv[++i];
    else return usage();
  }
  std::error_code ec;
  // An existing folder is no error, which resuming depends on.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "cannot make folder %s\n", folder.c_str());
    return 1;
  }
  // The worker count goes into each file's header, so resuming with another -j is refused by
  // run_worker for the files already there.
  run.workers = uint16_t(jobs);
  // The personality belongs to the run as much as its header: kept beside
  // the files, and a resumed run must play with the same one.
  {
    std::ifstream in("personality/" + personality + ".per");
    std::stringstream text;
    text << in.rdbuf();
    const std::string kept_path = folder + "/personality.per";
    std::ifstream kept_file(kept_path);
    if (kept_file) {
      std::stringstream kept;
      kept << kept_file.rdbuf();
      // Contents are compared, not names: an edited file under the same name is refused, while an
      // identical one under another name is accepted.
      if (kept.str() != text.str()) {
        std::fprintf(stderr, "%s differs from personality/%s.per: another run's folder\n", kept_path.c_str(),
                     personality.c_str());
        return 1;
      }
    } else {
      // The temporary stream is closed at the end of this statement, so it has nothing left in a
      // buffer when the process forks.
      std::ofstream(kept_path) << text.str();
    }
  }
  const auto start = std::chrono::steady_clock::now();
  // Worker processes, not threads: the search keeps its tables and counters
  // process-wide.
  std::vector<pid_t> children;
  for (int w = 0; w < jobs; w++) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    if (pid == 0) {
      std::string error;
      // Only the child's standard output is redirected; the parent still prints the summary on its
      // own.
      quiet_engine_output();
      RunHeader mine = run;
      mine.worker = uint16_t(w);
      // The order matters: init_search_engine turns the bitbase flag off, so loading them has to
      // come after it, and run_worker needs both done. The comma expression supplies the message,
      // as load_bitbases returns only a bool.
      if (!init_search_engine(personality, error) ||
          (!egbb.empty() && !load_bitbases(egbb) && (error = "cannot load the bitbases from " + egbb, true)) ||
          !run_worker(folder, mine, 100, error)) {
        std::fprintf(stderr, "worker %d: %s\n", w, error.c_str());
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed a second time. run_worker has closed its file by the time it
        // succeeds.
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  bool failed = false;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as failed, like one with a nonzero exit code. The others
    // are still waited for.
    failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Totals t;
  std::string error;
  // Totals are read back from the folder, so they include games of earlier invocations, and they
  // are printed even if a worker failed. Only the wall time below belongs to this call.
  if (!add_totals(folder, t, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::FILE* summary = std::fopen((folder + "/summary.txt").c_str(), "w");
  for (std::FILE* out : {stdout, summary}) {
    if (!out) continue;
    std::fprintf(out, "run: seed %llu, %u nodes a move, %u random plies, %u games on %d workers, personality %s%s\n",
                 (unsigned long long)run.seed, run.nodes, run.random_plies, run.games, jobs, personality.c_str(),
                 egbb.empty() ? "" : ", bitbases");
    print_totals(out, t);
    std::fprintf(out, "this invocation: %.0f s wall\n", wall);
  }
  if (summary) std::fclose(summary);
  return failed ? 1 : 0;
}

int stats(int argc, char** argv) {
  Totals t;
  std::string error;
  for (int i = 2; i < argc; i++)
    if (!add_totals(argv[i], t, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  print_totals(stdout, t);
  return 0;
}

int dump(int argc, char** argv) {
  std::vector<std::string> paths;
  // A negative limit stands for no limit.
  long long limit = -1;
  for (int i = 2; i < argc; i++) {
    if (std::strcmp(argv[i], "--limit") == 0) {
      if (!number_arg(argc, argv, i, 0, 1LL << 62, limit)) return usage();
    } else {
      paths.push_back(argv[i]);
    }
  }
  std::vector<PackedPosition> positions;
  std::string error;
  if (!load_positions(paths, positions, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  long long n = 0;
  for (const PackedPosition& p : positions) {
    // With a limit of 3 the counter passes at 0, 1 and 2 and stops at 3; a limit of 0 prints
    // nothing.
    if (limit >= 0 && n++ >= limit) break;
    // This is the line format read_text_positions accepts, so dumped positions can be loaded again
    // with their game numbers.
    std::printf("%s | %s | game %u\n", packed_fen(p).c_str(), result_text(packed_result(p)), p.game);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "play") return play(argc, argv);
  if (command == "stats") return stats(argc, argv);
  if (command == "dump") return dump(argc, argv);
  return usage();
}
