// Positions of the bitbase endings, the list of endings, and the map from a
// position to its entry in the ending's table.
//
// A table entry is one byte: 0 a draw, 255 no position (men overlapping,
// kings touching, the side not to move in check), otherwise 1 + the distance
// to mate in plies for the side to move: odd bytes are losses (mated after an
// even number of plies), even bytes wins.
#pragma once
#include <cstddef>
#include <cstdint>

namespace egbb {

// Piece codes as the engine passes them: 1..6 White K Q R B N P, 7..12 Black.
enum : int { W_KING = 1, W_QUEEN, W_ROOK, W_BISHOP, W_KNIGHT, W_PAWN,
             B_KING = 7, B_QUEEN, B_ROOK, B_BISHOP, B_KNIGHT, B_PAWN };
constexpr int kind_of(int piece) { return piece > 6 ? piece - 6 : piece; }
constexpr int colour_of(int piece) { return piece > 6 ? 1 : 0; }
constexpr bool is_pawn(int piece) { return kind_of(piece) == 6; }

inline constexpr uint8_t ENTRY_DRAW = 0;
inline constexpr uint8_t ENTRY_NONE = 255;
inline constexpr int MAX_PLIES = 252;  // longest distance an entry can hold

inline constexpr int MAX_MEN = 4;

// Men in slots: 0 the White king, 1 the Black king, then the others.
struct Position {
  int stm = 0;
  int men = 2;
  uint8_t piece[MAX_MEN] = {W_KING, B_KING, 0, 0};
  uint8_t sq[MAX_MEN] = {0, 0, 0, 0};
};

// One ending, always with the stronger side (more men, then the stronger
// first man) as White; its men after the kings in slot order: White's, then
// Black's, each strongest first.
struct Ending {
  char name[8];       // "kqkr"
  int men;
  uint8_t piece[MAX_MEN];
  bool pawns;
  uint32_t kings;     // king placements kept after symmetry
  uint32_t span[2];   // placements of slots 2 and 3 (1 when unused)
  uint64_t size;      // entries, both sides to move
};

inline constexpr int ENDING_COUNT = 35;
const Ending& ending(int id);
int ending_by_name(const char* name);  // -1 when unknown

// The ending a position belongs to: its id, and whether the colours must be
// swapped to read it.  -1 for material without a table (two bare kings too).
struct EndingRef {
  int id;
  bool swap;
};
EndingRef ending_of(const Position& p);

// Entry of a position of ending `id` whose colours already match the ending,
// or -1 when the position cannot be stored (a man on another, a pawn on its
// first or last rank, touching kings).  Symmetric images share one entry.
int64_t entry_index(int id, const Position& p);
// The position stored at an index (one of the symmetric images); false for
// an index that holds no position.
bool position_at(int id, uint64_t index, Position& p);

// Colours swapped and the board turned over: White's men become Black's.
Position swap_colours(const Position& p);

// Geometry shared by the generator and the probe.
bool attacked(const Position& p, int sq, int by_side);
bool in_check(const Position& p, int side);
// A position that may be stored: legal squares, the side not to move safe.
bool is_legal(const Position& p);

}  // namespace egbb
