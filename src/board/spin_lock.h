// Spin locks on one atomic word: 0 free, 1 taken. They guard short sections
// only (a printed line, a split point's picker), so waiting threads spin
// rather than sleep.
#pragma once
#include <atomic>

// Taking is an exchange with acquire order, so the holder sees everything
// the previous holder wrote before its releasing store.
inline void spin_lock(std::atomic<int>& word) {
  while (word.exchange(1, std::memory_order_acquire) != 0) {
    while (word.load(std::memory_order_relaxed) != 0) {
    }
  }
}

inline void spin_unlock(std::atomic<int>& word) { word.store(0, std::memory_order_release); }
