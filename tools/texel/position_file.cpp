/*
 * Turns positions into fixed 32-byte records and back, and reads or writes the files that hold
 * them. Board state goes in through pack_position and comes out as FEN through packed_fen, which
 * unpack_position feeds to the board's own parser. In a packed file a trailer record closes each
 * game, and read_position_file holds a game's records back until it meets that trailer.
 * load_positions joins packed files, folders and text files into one list. Numbers are copied in
 * the machine's byte order, so writer and reader must agree on it.
 */
#include "position_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "board/position.h"

// Squares are walked in ascending order, because packed_fen matches nibbles to set bits by that
// order alone. The position may hold at most 32 men, the number of nibbles in pieces.
PackedPosition pack_position(const Position& s, uint8_t result, uint32_t game) {
  PackedPosition p{};
  int n = 0;
  for (int i = 0; i < 64; i++) {
    const int code = s.board[sq88(i)];
    if (code == EMPTY) continue;
    p.occupied |= uint64_t(1) << i;
    // The third man (n = 2) goes to the low nibble of pieces[1], the fourth to its high nibble.
    // The OR relies on the record starting zeroed.
    p.pieces[n / 2] |= uint8_t(code << (4 * (n & 1)));
    n++;
  }
  // Black to move with all four castling rights and a White win gives 1 + 30 + 64 = 95.
  p.flags = uint8_t((s.player == BLACK ? 1 : 0) | (s.castle & 15) << 1 | (result & 3) << 5);
  // Stored one higher so that 0 can mean none: e3 is square 20 and is kept as 21.
  p.ep = s.epsquare && on_board(s.epsquare) ? uint8_t(sq64(s.epsquare) + 1) : 0;
  p.fifty = uint8_t(std::min(s.fifty, 255));
  // Both counters stop at 255 instead of wrapping in their byte. Plies 0 and 1 are both move 1,
  // and ply 508 is the first to give 255.
  p.move_number = uint8_t(std::min(1 + s.hply / 2, 255));
  p.game = game;
  return p;
}

// A trailer has no occupied square; its counts sit in the piece bytes.
PackedPosition pack_trailer(const GameTrailer& t) {
  // Zeroing the record leaves occupied at 0, which is the only mark of a trailer. The offsets 0, 4
  // and 8 must match those in unpack_trailer.
  PackedPosition p{};
  std::memcpy(p.pieces, &t.kept, 4);
  std::memcpy(p.pieces + 4, &t.plies, 4);
  std::memcpy(p.pieces + 8, &t.ms, 4);
  p.flags = uint8_t((t.result & 3) << 5);
  p.game = t.game;
  return p;
}

bool is_trailer(const PackedPosition& p) { return p.occupied == 0; }

GameTrailer unpack_trailer(const PackedPosition& p) {
  GameTrailer t;
  std::memcpy(&t.kept, p.pieces, 4);
  std::memcpy(&t.plies, p.pieces + 4, 4);
  std::memcpy(&t.ms, p.pieces + 8, 4);
  t.result = packed_result(p);
  t.game = p.game;
  return t;
}

// The nibbles run from a1 upwards but FEN starts at rank 8, so the men are first spread over a
// 64-square table and then read from the top rank down.
std::string packed_fen(const PackedPosition& p) {
  int code_at[64] = {};
  int n = 0;
  for (int i = 0; i < 64; i++)
    if (p.occupied >> i & 1) {
      code_at[i] = p.pieces[n / 2] >> (4 * (n & 1)) & 15;
      n++;
    }
  std::string fen;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = code_at[rank * 8 + file];
      // Codes from EDGE up are treated as empty squares, which keeps the index into PIECE_LETTERS
      // below EDGE.
      if (code == EMPTY || code >= EDGE) {
        empty++;
        continue;
      }
      if (empty) fen += char('0' + empty), empty = 0;
      fen += PIECE_LETTERS[code];
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  fen += (p.flags & 1) ? " b " : " w ";
  const int castle = p.flags >> 1 & 15;
  if (castle & CASTLE_WK) fen += 'K';
  if (castle & CASTLE_WQ) fen += 'Q';
  if (castle & CASTLE_BK) fen += 'k';
  if (castle & CASTLE_BQ) fen += 'q';
  if (!castle) fen += '-';
  // The stored 21 becomes 20 again: 20 % 8 = 4 is file e and 20 / 8 = 2 is rank 3. Values above 64
  // name no square and are written as none.
  if (p.ep && p.ep <= 64) {
    fen += ' ';
    fen += char('a' + (p.ep - 1) % 8);
    fen += char('1' + (p.ep - 1) / 8);
  } else {
    fen += " -";
  }
  fen += " " + std::to_string(p.fifty) + " " + std::to_string(std::max<int>(p.move_number, 1));
  return fen;
}

bool unpack_position(const PackedPosition& p, Position& s) {
  // The count is tested before packed_fen runs, since that reads one nibble for each set bit and
  // there are only 32.
  if (is_trailer(p) || __builtin_popcountll(p.occupied) > 32) return false;
  return s.set_fen(packed_fen(p).c_str());
}

namespace {

// Copying bytes allows offsets that are not a multiple of four, such as the game count at 26.
void put32(uint8_t* b, uint32_t v) { std::memcpy(b, &v, 4); }
void put16(uint8_t* b, uint16_t v) { std::memcpy(b, &v, 2); }
uint32_t get32(const uint8_t* b) { uint32_t v; std::memcpy(&v, b, 4); return v; }
uint16_t get16(const uint8_t* b) { uint16_t v; std::memcpy(&v, b, 2); return v; }

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  // The size test comes first, or the subtraction would wrap for a string shorter than the tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

void write_header(std::FILE* f, const RunHeader& h) {
  uint8_t b[32] = {};
  std::memcpy(b, POSITION_FILE_MAGIC, 8);
  std::memcpy(b + 8, &h.seed, 8);
  put32(b + 16, h.nodes);
  put16(b + 20, h.random_plies);
  put16(b + 22, h.worker);
  put16(b + 24, h.workers);
  put32(b + 26, h.games);
  std::fwrite(b, 1, 32, f);
}

bool read_header(std::FILE* f, RunHeader& h) {
  uint8_t b[32];
  if (std::fread(b, 1, 32, f) != 32 || std::memcmp(b, POSITION_FILE_MAGIC, 8) != 0) return false;
  std::memcpy(&h.seed, b + 8, 8);
  h.nodes = get32(b + 16);
  h.random_plies = get16(b + 20);
  h.worker = get16(b + 22);
  h.workers = get16(b + 24);
  h.games = get32(b + 26);
  // A worker steps through its games by the worker count, so a count of zero is refused along with
  // a number outside 0..workers-1.
  return h.workers > 0 && h.worker < h.workers;
}

bool read_position_file(const std::string& path, PositionFile& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  out = PositionFile{};
  if (!read_header(f, out.header)) {
    std::fclose(f);
    error = path + ": not a position file (bad header)";
    return false;
  }
  // A file with a header and no finished game keeps its 32 bytes when it is cut back for resuming.
  out.complete_bytes = 32;
  // Records of a game count only once its trailer is there.
  std::vector<PackedPosition> pending;
  PackedPosition buf[4096];
  size_t got;
  long offset = 32;
  // fread counts whole records only, so a fragment at the end of the file is left out.
  while ((got = std::fread(buf, sizeof(PackedPosition), 4096, f)) > 0) {
    for (size_t i = 0; i < got; i++) {
      offset += long(sizeof(PackedPosition));
      if (!is_trailer(buf[i])) {
        pending.push_back(buf[i]);
        continue;
      }
      out.games.push_back(unpack_trailer(buf[i]));
      out.positions.insert(out.positions.end(), pending.begin(), pending.end());
      pending.clear();
      // Two positions and their trailer after the header end at 32 + 3 * 32 = 128.
      out.complete_bytes = offset;
    }
  }
  // Whatever is still pending here has no trailer and is dropped, without an error.
  std::fclose(f);
  return true;
}

bool read_text_positions(const std::string& path, std::vector<PackedPosition>& out, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  auto s = std::make_unique<Position>();
  char line[512];
  int number = 0;
  bool ok = true;
  while (std::fgets(line, sizeof line, f)) {
    number++;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    const size_t bar = text.find('|');
    if (bar == std::string::npos) {
      error = path + ":" + std::to_string(number) + ": no '|' before the result";
      ok = false;
      break;
    }
    std::string result = text.substr(bar + 1);
    // With nothing but spaces after the bar this erases the whole string, and the empty result is
    // then reported as an error.
    result.erase(0, result.find_first_not_of(' '));
    result = result.substr(0, result.find(' '));
    uint8_t r;
    if (result == "1-0" || result == "1" || result == "1.0") r = RESULT_WHITE;
    else if (result == "0-1" || result == "0" || result == "0.0") r = RESULT_BLACK;
    else if (result == "1/2" || result == "1/2-1/2" || result == "0.5") r = RESULT_DRAWN;
    else {
      error = path + ":" + std::to_string(number) + ": result '" + result + "' is none of 1-0, 0-1, 1/2";
      ok = false;
      break;
    }
    if (!s->set_fen(text.substr(0, bar).c_str())) {
      error = path + ":" + std::to_string(number) + ": bad FEN";
      ok = false;
      break;
    }
    // The game number when the line gives one (as dump writes it), else the line's.
    uint32_t game = uint32_t(number);
    const size_t tag = text.find("| game ", bar + 1);
    // The tag is seven characters long, so the number starts at tag + 7.
    if (tag != std::string::npos) game = uint32_t(std::strtoul(text.c_str() + tag + 7, nullptr, 10));
    out.push_back(pack_position(*s, r, game));
  }
  std::fclose(f);
  return ok;
}

bool load_positions(const std::vector<std::string>& paths, std::vector<PackedPosition>& out,
                    std::string& error) {
  namespace fs = std::filesystem;
  for (const std::string& path : paths) {
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      for (const auto& entry : fs::directory_iterator(path, ec))
        if (ends_with(entry.path().string(), ".tpos")) files.push_back(entry.path().string());
      // Directory order is unspecified; sorting makes the list repeatable. It goes by text, so
      // part-10 comes before part-2.
      std::sort(files.begin(), files.end());
      if (files.empty()) {
        error = path + ": no .tpos file in the folder";
        return false;
      }
    } else {
      files.push_back(path);
    }
    for (const std::string& file : files) {
      if (ends_with(file, ".tpos")) {
        PositionFile pf;
        if (!read_position_file(file, pf, error)) return false;
        out.insert(out.end(), pf.positions.begin(), pf.positions.end());
      } else if (!read_text_positions(file, out, error)) {
        return false;
      }
    }
  }
  return true;
}
