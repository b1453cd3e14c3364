// Perft: counts the leaves of the legal move tree through the main picker,
// walking the search stack instead of recursing.
#include "board/make_move.h"
#include "search/move_picker.h"

uint64_t Searcher::perft(int depth, void (*on_root_move)(Move)) {
  if (depth < 1) return 1;  // the position itself is the only leaf
  const int root_ply = ply;
  // Stale hash moves would be handed out untested; killers only reorder.
  for (int i = root_ply; i < MAX_PLY; i++) {
    stack[i].hash_move = 0;
    stack[i].killer[0] = stack[i].killer[1] = 0;
  }
  pstack = stack + root_ply;
  pstack->depth = depth;
  pstack->gen_stage = STAGE_START;
  uint64_t leaves = 0;  // start position depth 7 already passes 2^31
  // Whether the side to move is in check at each ply, for the legality test
  // of its moves: in full at the root, from the move's check flags below.
  bool checked[MAX_PLY];
  checked[root_ply] = attacked(opponent, king_square(player)) != 0;
  // Out of check, only a move that may expose the king (see may_expose_king)
  // needs the test once made; in check every move does.
  uint64_t exposers[MAX_PLY];
  exposers[root_ply] = checked[root_ply] ? ~uint64_t(0) : king_exposers(player);

  for (;;) {
    if (Move move = next_move()) {
      // One ply from the leaves every legal move is a leaf: made, tested
      // and taken back without stepping onto its record, which nothing
      // would read; nor would anything read whether it gives check. The
      // node's moves are run through here in one go, with what the test
      // needs held in locals.
      if (pstack->depth <= 1) {
        const uint64_t node_exposers = exposers[ply];
        const bool in_check_here = checked[ply];
        uint64_t found = 0;
        do {
          const Position::LeafUndo undo = make_leaf(move);
          found += !may_expose_king(move, node_exposers) || !mover_king_attacked(in_check_here);
          unmake_leaf(move, undo);
        } while ((move = next_move()));
        leaves += found;
        if (ply == root_ply) break;
        ply--;
        pstack--;
        undo_move();
        continue;
      }
      do_move(move);
      ply++;
      pstack++;
      if (may_expose_king(move, exposers[ply - 1]) && mover_king_attacked(checked[ply - 1])) {
        // the mover left its king in check
        ply--;
        pstack--;
        undo_move();
        continue;
      }
      pstack->depth = (pstack - 1)->depth - 1;
      pstack->gen_stage = STAGE_START;
      if (pstack->depth <= 0) {
        leaves++;
      } else if (ply < MAX_PLY - 1) {
        checked[ply] = in_check();
        exposers[ply] = checked[ply] ? ~uint64_t(0) : king_exposers(player);
        if (ply == 1 && on_root_move) on_root_move(move);
        continue;
      }
      // Leaf counted, or the stack is full: back up.
    }
    if (ply == root_ply) break;
    ply--;
    pstack--;
    undo_move();
  }
  return leaves;
}
