// Repetitions and the fifty-move clock: the one draw rule the search applies
// at every node, and the count the game-end check needs for a third
// occurrence.
#include "board/position.h"

// Only positions with the same side to move since the last capture or pawn
// move can repeat the current one: every second record inside the window.
int Position::repetitions(int limit) const {
  int found = 0;
  for (int j = hply - 2; j >= 0 && j >= hply - fifty && found < limit; j -= 2)
    if (hstack[j].hash_key() == hash_key) found++;
  return found;
}

// One earlier occurrence is enough inside the tree: a line that can repeat
// once can be repeated again, so it is scored as the draw it leads to.
bool Position::is_draw() const { return fifty > 100 || repetitions(1) > 0; }
