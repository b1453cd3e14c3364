// Labelled positions for fitting the evaluation: a packed 32-byte record per
// position, in files of games. Each file starts with a header that names the
// run (base seed, node budget, random plies) and the worker that wrote it;
// each game's positions are followed by a trailer record, so a file cut off
// in the middle of a game is known by its last trailer and can be resumed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Position;

// Game results from White's side.
enum : uint8_t { RESULT_BLACK = 0, RESULT_DRAWN = 1, RESULT_WHITE = 2 };

// One position: the occupied squares (bit i is square i, a1 = 0), the piece
// code of each occupied square in ascending order, a nibble each (the low
// nibble first), the side to move, castling rights, en-passant square,
// fifty-move count, the game's result and the game's number in its run. A
// record with no occupied square is a game trailer (see below).
struct PackedPosition {
  uint64_t occupied;
  uint8_t pieces[16];
  uint8_t flags;     // bit 0: Black to move; bits 1-4: castling rights; bits 5-6: result
  uint8_t ep;        // en-passant square + 1 (0..63 as a1 = 0), 0 for none
  uint8_t fifty;
  uint8_t move_number;  // full moves played, at most 255
  uint32_t game;
};
static_assert(sizeof(PackedPosition) == 32, "a packed position is 32 bytes");

// The trailer that closes a game: its result, how many positions it kept,
// its plies and the milliseconds it took, in the fields of a record.
struct GameTrailer {
  uint32_t game = 0;
  uint32_t kept = 0;
  uint32_t plies = 0;
  uint32_t ms = 0;
  uint8_t result = RESULT_DRAWN;
};

PackedPosition pack_position(const Position& s, uint8_t result, uint32_t game);
PackedPosition pack_trailer(const GameTrailer& t);
bool is_trailer(const PackedPosition& p);
GameTrailer unpack_trailer(const PackedPosition& p);
inline uint8_t packed_result(const PackedPosition& p) { return (p.flags >> 5) & 3; }
// The position as FEN (placement, side, castling, en passant, clocks).
std::string packed_fen(const PackedPosition& p);
// Sets s up from the record; false when the record is no valid position.
bool unpack_position(const PackedPosition& p, Position& s);

// What a run is: the same header makes the same games again.
struct RunHeader {
  uint64_t seed = 1;
  uint32_t nodes = 2000;      // node budget of each move
  uint16_t random_plies = 8;  // random moves at the start of every game
  uint16_t worker = 0, workers = 1;
  uint32_t games = 0;         // games of the whole run
};

// Header layout on disk: 8 bytes of magic, then the fields, 32 bytes in all.
inline constexpr char POSITION_FILE_MAGIC[8] = {'T', 'V', 'P', 'O', 'S', '0', '0', '1'};
void write_header(std::FILE* f, const RunHeader& h);
bool read_header(std::FILE* f, RunHeader& h);

// A file read back: its header, the records of its complete games (trailers
// left out), their trailers, and the byte length of the complete part.
struct PositionFile {
  RunHeader header;
  std::vector<PackedPosition> positions;
  std::vector<GameTrailer> games;
  long complete_bytes = 0;
};
// Reads a file of packed positions; false with a message for anything else.
bool read_position_file(const std::string& path, PositionFile& out, std::string& error);

// A labelled position of a text file: "FEN | result [| game N]", result 1-0,
// 0-1 or 1/2 (or 1, 0, 0.5); '#' starts a comment line. For samples and
// hand-made sets; without a game number the line number stands for it.
bool read_text_positions(const std::string& path, std::vector<PackedPosition>& out, std::string& error);

// The positions of a file list: packed files, folders of them (every
// *.tpos inside), or text files (any other name).
bool load_positions(const std::vector<std::string>& paths, std::vector<PackedPosition>& out,
                    std::string& error);
