// Placeholder until the hash tables land.
#include "search/hash_table.h"

void tt_resize(uint32_t) {}
void eval_hash_resize(uint32_t) {}
void pawn_hash_resize(uint32_t) {}
void tt_clear() {}
// Rounds the size up to a power of two before dividing, counting anything below 1 MB as 1: 3 MB
// becomes 4 MB, or 262144 entries of 16 bytes.
static uint32_t entries_for(int mb, int entry_bytes) {
  uint64_t bytes = uint64_t(mb < 1 ? 1 : mb) << 20, p = 1;
  while (p < bytes) p <<= 1;
  return uint32_t(p / entry_bytes);
}
uint32_t tt_size_command(int mb) { return 2 * entries_for(mb, 64); }
uint32_t eval_hash_size_command(int mb) { return entries_for(mb, 16); }
uint32_t pawn_hash_size_command(int mb) { return entries_for(mb, 16); }
// The four reference outputs are left unwritten, so a caller must not read them after the miss.
int tt_probe(int, int, int, uint64_t, int, int, int&, Move&, int&, int&) { return PROBE_MISS; }
void tt_store(int, int, int, uint64_t, int, int, Move, int) {}
Move tt_lookup_move(int, uint64_t) { return 0; }
