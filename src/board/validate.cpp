// Full consistency check of a Position's board state, for tests and for the
// debug-build assertions around make/unmake.
#include "board/pcsq.h"
#include "board/position.h"

// Takes the board array as the reference, rebuilds from it everything the position keeps
// incrementally (keys, masks, counts, material, square scores) and compares; the first mismatch
// returns false.
bool Position::validate() const {
  if (player != 0 && player != 1) return false;
  if (opponent != 1 - player) return false;
  // The border is 48 entries on each side, so every index from -48 to -1 and from 128 to 175 must
  // read EDGE.
  if (board != board_store + 48) return false;
  for (int i = 0; i < 48; i++)
    if (board_store[i] != EDGE || board_store[48 + 128 + i] != EDGE) return false;

  int counts[15] = {};
  int pawns[2] = {0, 0}, material[2] = {0, 0}, all = 0;
  PcsqScore psq[2] = {0, 0};
  uint64_t key = 0, pawn_key = 0, occupancy = 0, masks[16] = {}, sides[2] = {0, 0};
  for (Square s = 0; s < 128; s++) {
    int c = board[s];
    if (!on_board(s)) {
      if (c != EDGE) return false;
      continue;
    }
    if (square_node[s]->square != s) return false;
    // EDGE on a playable square passes: it counts as occupied and enters masks[EDGE], but belongs
    // to no side, key or piece list.
    if (c < EMPTY || c > EDGE) return false;
    if (c != EMPTY) occupancy |= square_bit(s);
    if (c != EMPTY) masks[c] |= square_bit(s);
    if (c != EMPTY && c != EDGE) sides[piece_color[c]] |= square_bit(s);
    if (c == EMPTY || c == EDGE) continue;
    counts[c]++;
    all++;
    key ^= piece_key[c][sq64(s)];
    int side = piece_color[c];
    if (piece_kind[c] == PAWN) {
      pawn_key ^= piece_key[c][sq64(s)];
      pawns[side]++;
    } else {
      material[side] += piece_value[c];
    }
    psq[side] += pcsq[c][s];
  }
  if (occupancy != occupied) return false;
  // Codes 14 and 15 name no piece, so their masks must stay 0.
  for (int c = 1; c < 16; c++)
    if (masks[c] != piece_masks[c]) return false;
  if (piece_masks[EMPTY] != 0 || sides[WHITE] != side_masks[WHITE] || sides[BLACK] != side_masks[BLACK])
    return false;
  // 0 means no en-passant square; a1 can never be one, so the value is free.
  if (epsquare) key ^= ep_key[file_of(epsquare)];
  if (castle < 0 || castle > 15) return false;
  key ^= castle_keys[castle];

  for (int c = 0; c < 15; c++) {
    int n = 0;
    const PieceNode* prev = nullptr;
    // Distinct nodes that each own their square, as many as the board has men of this code, leave
    // no man unlisted.
    for (const PieceNode* node = plist[c]; node; node = node->next) {
      if (c == EMPTY || c > BPAWN) return false;
      if (++n > 64) return false;  // a cycle
      if (node->prev != prev) return false;
      Square s = node->square;
      if (!on_board(s) || board[s] != c || square_node[s] != node) return false;
      prev = node;
    }
    if (n != counts[c] || man_count[c] != counts[c]) return false;
  }
  if (man_count[WKING] != 1 || man_count[BKING] != 1) return false;
  if (all_man_count != all) return false;
  for (int side = 0; side < 2; side++)
    if (pawn_count[side] != pawns[side] || piece_material[side] != material[side] ||
        pcsq_score[side] != psq[side])
      return false;
  if (hash_key != key || pawn_hash_key != pawn_key) return false;

  if (epsquare) {
    // The square lies behind the pawn that just moved two steps: with White to move, e6 (84) needs
    // a black pawn on 84 - 16 = 68, e5.
    if (!on_board(epsquare) || rank_of(epsquare) != (player == WHITE ? 5 : 2)) return false;
    if (board[epsquare - pawn_dir[player]] != (player == WHITE ? BPAWN : WPAWN)) return false;
  }
  for (int i = 0; i < 4; i++) {
    if (!(castle >> i & 1)) continue;
    const CastleRule& r = castle_rules[i];
    // Bits 0 and 1 are White's rights, 2 and 3 Black's; adding 6 turns a white piece code into the
    // black one.
    const int side = i >> 1;
    if (board[r.king_from] != WKING + 6 * side || board[r.rook_from] != WROOK + 6 * side) return false;
  }
  if (hply < 0 || hply > MAX_HISTORY) return false;
  return true;
}
