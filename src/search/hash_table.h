// The three process-wide caches: transposition table (one array per side to
// move), evaluation hash and pawn hash.
#pragma once
#include <cstdint>

#include "board/types.h"

void tt_resize(uint32_t buckets);
void eval_hash_resize(uint32_t entries);
void pawn_hash_resize(uint32_t entries);
void tt_clear();

// Size commands: megabytes in, the entry count to report out.
uint32_t tt_size_command(int megabytes);
uint32_t eval_hash_size_command(int megabytes);
uint32_t pawn_hash_size_command(int megabytes);

int tt_probe(int side, int draft, int ply, uint64_t key, int alpha, int beta, int& score,
             Move& move, int& entry_draft, int& mate_threat);
void tt_store(int side, int draft, int ply, uint64_t key, int bound, int score, Move move,
              int mate_threat);

// The stored move of the position, for the ponder move; counts one probe.
Move tt_lookup_move(int side, uint64_t key);
