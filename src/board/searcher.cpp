// Construction of a Searcher, the square-difference attack table, and the
// one full rebuild of the derived board state.
#include "board/searcher.h"

#include <cstring>

#include "driver/engine.h"
#include "driver/time_control.h"
#include "eval/pcsq.h"

AttackEntry attack_table_store[257];

namespace {
// Filled before main as well, so that no caller can see an empty table.
struct AttackTableInit {
  AttackTableInit() { init_attack_table(); }
} attack_table_init;
}  // namespace

void init_attack_table() {
  for (auto& e : attack_table_store) e = {0, 0};
  attack_table[15].flags |= 0x20;
  attack_table[17].flags |= 0x20;
  attack_table[-15].flags |= 0x40;
  attack_table[-17].flags |= 0x40;
  static constexpr int dirs[8] = {1, -1, 16, -16, 17, -17, 15, -15};
  static constexpr int jumps[8] = {18, -18, 14, -14, 33, -33, 31, -31};
  for (int i = 0; i < 8; i++) {
    attack_table[dirs[i]].flags |= 0x01;
    attack_table[jumps[i]].flags |= 0x10;
    for (int j = 1; j <= 7; j++) {
      AttackEntry& e = attack_table[dirs[i] * j];
      e.step = dirs[i];
      e.flags |= i < 4 ? (0x02 | 0x04) : (0x02 | 0x08);
    }
  }
}

Searcher::Searcher() {
  for (int& c : board_store) c = EDGE;
  board = board_store + 48;
  for (Square s = 0; s < 128; s++) {
    if (on_board(s)) board[s] = EMPTY;
    nodes[s] = {s, nullptr, nullptr};
    square_node[s] = &nodes[s];
  }
  for (auto& head : plist) head = nullptr;
  std::memset(static_cast<void*>(hstack), 0, sizeof hstack);
  std::memset(static_cast<void*>(stack), 0, sizeof stack);
  pstack = stack;
  std::memset(attack_map_store, 0, sizeof attack_map_store);
  attack_map[0] = attack_map_store[0] + 33;
  attack_map[1] = attack_map_store[1] + 33;
}

void Searcher::init_position() {
  hply = 0;
  ply = 0;
  pstack = stack;
  pstack->count = 0;
  for (int side = 0; side < 2; side++) pcsq_score[side] = pawn_count[side] = piece_material[side] = 0;
  for (int& n : man_count) n = 0;
  for (auto& head : plist) head = nullptr;
  all_man_count = 0;
  hash_key = pawn_hash_key = 0;

  for (Square s = 0; s < 128; s++) {
    if (!on_board(s)) continue;
    PieceNode* node = &nodes[s];
    square_node[s] = node;
    *node = {s, nullptr, nullptr};
    int c = board[s];
    // An EDGE mark placed by a position text only blocks: it belongs to no
    // list, no count and no key.
    if (c == EMPTY || c == EDGE) continue;
    link_node(c, node);
    hash_key ^= piece_key[c][sq64(s)];
    int side = piece_color[c];
    if (piece_kind[c] == PAWN) {
      pawn_hash_key ^= piece_key[c][sq64(s)];
      pawn_count[side]++;
    } else {
      piece_material[side] += piece_value[c];
    }
    pcsq_score[side] += pcsq[c][s];
    man_count[c]++;
    all_man_count++;
  }
  if (epsquare) hash_key ^= ep_key[file_of(epsquare)];
  hash_key ^= castle_key[castle];

  // A new position: the search driver forgets its root scores and book ply,
  // and the first move after a set-up may take twice the usual time.
  new_position = true;
  root_score = prev_score =
      100 * ((piece_material[WHITE] + pawn_count[WHITE]) - (piece_material[BLACK] + pawn_count[BLACK]));
  last_book_ply = 0;
  double_time = true;
}
