// Spin locks on one atomic word: 0 free, 1 taken. They guard short sections
// only (a printed line, a split point's picker), so waiting threads spin
// rather than sleep.
#pragma once
#include <atomic>
#include <thread>

// A spinning wait that gives its core away once it has spun for a while: on
// a machine with more threads than cores the thread it waits for may need
// that core.
struct SpinWait {
  int spins = 0;  // stops counting at the limit, so a long wait cannot overflow it
  void pause() {
    if (spins < 2048) {
      spins++;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      std::this_thread::yield();
    }
  }
};

// Taking is an exchange with acquire order, so the holder sees everything
// the previous holder wrote before its releasing store.
inline void spin_lock(std::atomic<int>& word) {
  SpinWait wait;
  while (word.exchange(1, std::memory_order_acquire) != 0)
    while (word.load(std::memory_order_relaxed) != 0) wait.pause();
}

inline void spin_unlock(std::atomic<int>& word) { word.store(0, std::memory_order_release); }
