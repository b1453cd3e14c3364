// A watchdog for searches run in the test process: a search that outlives
// its limit by more than a second fails the test, with the state of every
// thread slot and of every split point under way printed. It then wakes
// every thread blocked on its slot's state, as attaching a debugger does:
// a thread that slept through its wake-up goes on, the search can end and
// the run goes on to its other cases. Should the search still not end, the
// process is ended with the states printed, not left to hang.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "search/search_run.h"
#include "search/threads.h"

namespace talvern_test {

// A record as slot:index, the slot's own record list being the pool.
inline std::string record_name(const Searcher* s) {
  if (!s) return "-";
  const int count = thread_count.load();
  for (int j = 0; j < count; j++) {
    const ThreadSlot* slot = thread_slots[j];
    if (slot && slot->records && s >= slot->records && s < slot->records + RECORDS_PER_THREAD)
      return std::to_string(j) + ":" + std::to_string(s - slot->records);
  }
  return "?";
}

// Read without locks while threads may run: a picture, not a proof.
inline std::string describe_threads(const SearchRun* run) {
  static const char* const names[] = {"created", "sleeping", "idle", "working", "exit"};
  std::string out = "abort_search " + (run ? std::to_string(run->abort_search.load()) : std::string("?")) +
                    ", joinable_splits " + std::to_string(joinable_splits.load()) + "\n";
  const int count = thread_count.load();
  for (int j = 0; j < count; j++) {
    const ThreadSlot* slot = thread_slots[j];
    if (!slot) continue;
    const int state = slot->state.load();
    out += "slot " + std::to_string(j) + ": " + (state >= 0 && state <= 4 ? names[state] : "?") +
           ", on " + record_name(slot->searcher.load()) + ", waits at " + record_name(slot->waiting_at.load());
    std::string held;
    for (int k = 0; slot->records && k < RECORDS_PER_THREAD; k++) {
      const Searcher& r = slot->records[k];
      if (!r.in_use.load()) continue;
      held += " " + record_name(&r) + "(for " + record_name(r.split_parent) +
              (r.stop.load() ? ", stopped" : "");
      if (r.n_workers.load()) {
        held += ", workers";
        for (int w = 0; w < count; w++)
          if (const Searcher* x = r.workers[w].load()) held += " " + record_name(x);
      }
      held += ")";
    }
    out += ", holds" + (held.empty() ? std::string(" none") : held) + "\n";
  }
  return out;
}

class SearchWatchdog {
 public:
  SearchWatchdog() : thread_([this] { run(); }) {}
  ~SearchWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // The search about to start in run may take limit_ms (plus the second of
  // grace); what identifies it goes into the failure.
  void arm(int limit_ms, std::string what, const SearchRun* run) {
    std::lock_guard<std::mutex> lock(mutex_);
    run_ = run;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms + GRACE_MS);
    what_ = std::move(what);
    armed_ = true;
    changed_.notify_all();
  }
  void disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }
  int fired() const { return fired_; }

  static constexpr int GRACE_MS = 1000;

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || armed_; });
      if (quit_) return;
      if (changed_.wait_until(lock, deadline_, [this] { return quit_ || !armed_; })) continue;
      fired_++;
      const std::string states = describe_threads(run_);
      ADD_FAILURE() << "search outlived its limit by more than " << GRACE_MS << " ms: " << what_ << "\n"
                    << states;
      wake_all();
      // A wake-up the protocol lost ends the hang; anything else is left to
      // its own second of grace before the process is ended.
      if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return quit_ || !armed_; })) {
        std::fprintf(stderr, "search still running after every thread was woken: %s\n%s", what_.c_str(),
                     describe_threads(run_).c_str());
        std::abort();
      }
    }
  }
  static void wake_all() {
    const int count = thread_count.load();
    for (int j = 0; j < count; j++)
      if (thread_slots[j]) thread_slots[j]->wake();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point deadline_;
  std::string what_;
  const SearchRun* run_ = nullptr;
  bool armed_ = false;
  bool quit_ = false;
  std::atomic<int> fired_{0};
  std::thread thread_;  // last: it starts once the rest is built
};

}  // namespace talvern_test
