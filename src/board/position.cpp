// Construction of a Position and the one full rebuild of the derived board state.
#include "board/position.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/pcsq.h"

// Sets up an empty board and rebuilds all that is derived from its contents. The constructor
// surrounds the squares with EDGE marks; init_position, to be called once board, epsquare and
// castle are set, clears and refills lists, counts, masks, sums and both keys in one pass over the
// squares. recount_pcsq redoes the sums alone.
Position::Position() {
  for (int& c : board_store) c = EDGE;
  // Leaves 48 guard entries below square 0, so a knight step of -33 from there still reads EDGE.
  board = board_store + 48;
  for (Square s = 0; s < 128; s++) {
    if (on_board(s)) board[s] = EMPTY;
    nodes[s] = {s, nullptr, nullptr};
    square_node[s] = &nodes[s];
  }
  for (auto& head : plist) head = nullptr;
  std::memset(static_cast<void*>(hstack), 0, sizeof hstack);
  set_standard_castle_rules();
}

// Finds the men through piece_masks, so those must be current. Needed after set_pcsq has replaced
// the table.
void Position::recount_pcsq() {
  pcsq_score[WHITE] = pcsq_score[BLACK] = 0;
  for (int c = WKING; c <= BPAWN; c++)
    for (Bitboard b = piece_masks[c]; b; b &= b - 1) pcsq_score[piece_color[c]] += pcsq[c][low_square(b)];
}

void Position::init_position() {
  hply = 0;
  for (int side = 0; side < 2; side++) pcsq_score[side] = pawn_count[side] = piece_material[side] = 0;
  for (int& n : man_count) n = 0;
  for (auto& head : plist) head = nullptr;
  all_man_count = 0;
  hash_key = pawn_hash_key = 0;
  occupied = 0;
  for (uint64_t& m : piece_masks) m = 0;
  side_masks[WHITE] = side_masks[BLACK] = 0;

  for (Square s = 0; s < 128; s++) {
    if (!on_board(s)) continue;
    PieceNode* node = &nodes[s];
    square_node[s] = node;
    *node = {s, nullptr, nullptr};
    int c = board[s];
    if (c != EMPTY) {
      occupied |= square_bit(s);
      piece_masks[c] |= square_bit(s);
    }
    // An EDGE mark placed by a position text only blocks: it belongs to no
    // list, no count and no key.
    if (c == EMPTY || c == EDGE) continue;
    link_node(c, node);
    hash_key ^= piece_key[c][sq64(s)];
    int side = piece_color[c];
    side_masks[side] |= square_bit(s);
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
  // Square 0 stands for no en passant square and adds nothing to the key.
  if (epsquare) hash_key ^= ep_key[file_of(epsquare)];
  hash_key ^= castle_keys[castle];
}
