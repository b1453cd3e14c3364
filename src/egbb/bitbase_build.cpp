/*
 * Worker threads share one list of endings, and the state of each moves from WAITING to RUNNING to
 * DONE under a single mutex. The list is first closed under captures and promotions, so whatever
 * an ending needs is on it too. A worker claims an ending whose dependencies are DONE, reads or
 * generates its entries with the mutex released, then stores them and wakes the rest. Finished
 * entries stay in memory until the build returns, because later endings are generated from them.
 */
#include "egbb/bitbase_build.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "egbb/bitbase_file.h"
#include "egbb/bitbase_generate.h"
#include "egbb/bitbase_index.h"

namespace egbb {
namespace {

// A zero stands for no man. Bare kings give -1, which add() drops. The swap flag is ignored
// because both colourings share one table.
int ending_with(int a, int b) {
  Position p;
  p.men = 2;
  if (a) p.piece[p.men++] = uint8_t(a);
  if (b) p.piece[p.men++] = uint8_t(b);
  return p.men == 2 ? -1 : ending_of(p).id;
}

// Endings one capture or one promotion (or both at once) away.
std::vector<int> direct_dependencies(int id) {
  const Ending& e = ending(id);
  int men[2] = {e.piece[2], e.men == 4 ? e.piece[3] : 0};
  std::vector<int> out;
  auto add = [&](int a, int b) {
    int d = ending_with(a, b);
    if (d >= 0 && d != id && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  };
  for (int i = 0; i < 2; i++) {
    if (!men[i]) continue;
    int other = men[1 - i];
    // With a White queen against a Black pawn, losing the queen leads to the lone pawn's ending,
    // and the pawn's promotion to a queen gives queen against queen, or a lone queen if it
    // captures.
    add(other, 0);  // man i captured
    if (is_pawn(men[i])) {
      for (int k = W_QUEEN; k <= W_KNIGHT; k++) {
        int promoted = colour_of(men[i]) ? k + 6 : k;
        add(promoted, other);
        add(promoted, 0);  // promotes by taking the other man
      }
    }
  }
  return out;
}

bool read_table(const std::string& folder, int id, std::vector<uint8_t>& out) {
  std::string path = folder + table_file_name(id);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // The spare byte makes got exceed the expected size when the file is too long, so decode_header
  // is given a length that shows it.
  std::vector<uint8_t> all(HEADER_SIZE + ending(id).size + 1);
  size_t got = std::fread(all.data(), 1, all.size(), f);
  std::fclose(f);
  TableHeader h;
  if (!decode_header(all.data(), got, id, h)) return false;
  if (table_checksum(all.data() + HEADER_SIZE, h.count) != h.checksum) return false;
  out.assign(all.begin() + HEADER_SIZE, all.begin() + HEADER_SIZE + long(h.count));
  return true;
}

}  // namespace

std::vector<int> with_dependencies(const std::vector<int>& ids) {
  bool need[ENDING_COUNT] = {};
  std::vector<int> stack(ids.begin(), ids.end());
  while (!stack.empty()) {
    int id = stack.back();
    stack.pop_back();
    // Duplicates end here, and an id out of range, such as the -1 of an unknown name, is dropped
    // without an error.
    if (id < 0 || id >= ENDING_COUNT || need[id]) continue;
    need[id] = true;
    for (int d : direct_dependencies(id)) stack.push_back(d);
  }
  std::vector<int> out;
  for (int id = 0; id < ENDING_COUNT; id++)
    if (need[id]) out.push_back(id);
  return out;
}

bool build_tables(const std::vector<int>& ids, const BuildOptions& options) {
  std::vector<int> todo = with_dependencies(ids);
  std::vector<std::vector<uint8_t>> tables(ENDING_COUNT);
  enum State { WAITING, RUNNING, DONE };
  std::vector<State> state(ENDING_COUNT, DONE);
  for (int id : todo) state[size_t(id)] = WAITING;
  std::mutex lock;
  std::condition_variable changed;
  bool failed = false;

  // Reads state, so the caller must hold the lock.
  auto ready = [&](int id) {
    for (int d : direct_dependencies(id))
      if (state[size_t(d)] != DONE) return false;
    return true;
  };
  int finished = 0;  // endings done, under the lock
  auto worker = [&]() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      int pick = -1;
      bool left = false;
      for (int id : todo) {
        if (state[size_t(id)] != WAITING) continue;
        left = true;
        if (ready(id)) {
          pick = id;
          break;
        }
      }
      if (failed || !left) return;
      if (pick < 0) {
        // Releases the lock while asleep. The list is scanned afresh on waking, so a wake-up that
        // made nothing ready does no harm.
        changed.wait(guard);
        continue;
      }
      state[size_t(pick)] = RUNNING;
      TableSet set;
      // These pointers stay good without the lock: tables is never resized, and a DONE ending is
      // not written again.
      for (int d : direct_dependencies(pick)) set.data[d] = tables[size_t(d)].data();
      guard.unlock();

      auto start = std::chrono::steady_clock::now();
      std::vector<uint8_t> entries;
      bool ok = true;
      bool reused = options.reuse && read_table(options.folder, pick, entries);
      int longest = 0;
      if (!reused) {
        GenerateResult r = generate(pick, set);
        // A failed generation writes no file.
        ok = r.ok && write_table(options.folder, pick, r.entries.data(), r.longest);
        longest = r.longest;
        entries = std::move(r.entries);
      }
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

      guard.lock();
      ++finished;
      if (options.log) {
        // How far the whole set is, for a user who waits on it.
        std::fprintf(options.log, "[%2d/%zu] %-6s %10llu entries %7.2f s%s%s\n", finished, todo.size(), ending(pick).name,
                     (unsigned long long)ending(pick).size, seconds,
                     reused ? "  (kept)" : "", ok ? "" : "  FAILED");
        if (!reused && ok) std::fprintf(options.log, "                longest mate %d plies\n", longest);
        std::fflush(options.log);
      }
      // Set before the notify, so woken workers see the failure and take no new ending; those
      // already running still finish.
      if (!ok) failed = true;
      tables[size_t(pick)] = std::move(entries);
      state[size_t(pick)] = DONE;
      // One finished table can make several endings ready, and sleepers must also wake to leave
      // when nothing is left.
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < std::max(1, options.threads); i++) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return !failed;
}

}  // namespace egbb
