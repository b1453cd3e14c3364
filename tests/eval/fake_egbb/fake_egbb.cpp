// A stand-in bitbase library for the engine's tests: it records what the
// engine hands it and answers every probe with one settable value. Built
// once whole and once without probe_egbb_5men (FAKE_EGBB_NO_PROBE).
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
char loaded_path[512];
int loaded_cache = -1, loaded_type = -1, load_calls = 0;
int last_args[9];
int probe_calls = 0;
int answer = 0;  // every probe a draw until a test says otherwise
}  // namespace

FAKE_EXPORT void load_egbb_5men(char* path, int cache_size, int load_type) {
  std::strncpy(loaded_path, path, sizeof loaded_path - 1);
  loaded_cache = cache_size;
  loaded_type = load_type;
  load_calls++;
}

#ifndef FAKE_EGBB_NO_PROBE
FAKE_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1,
                                int piece2, int square2, int piece3, int square3) {
  const int a[9] = {side, white_king, black_king, piece1, square1, piece2, square2, piece3, square3};
  std::memcpy(last_args, a, sizeof a);
  probe_calls++;
  return answer;
}
#endif

// What the tests read and set.
FAKE_EXPORT const char* fake_egbb_path() { return loaded_path; }
FAKE_EXPORT int fake_egbb_cache() { return loaded_cache; }
FAKE_EXPORT int fake_egbb_type() { return loaded_type; }
FAKE_EXPORT int fake_egbb_loads() { return load_calls; }
FAKE_EXPORT int fake_egbb_probes() { return probe_calls; }
FAKE_EXPORT const int* fake_egbb_last() { return last_args; }
FAKE_EXPORT void fake_egbb_answer(int value) { answer = value; }
