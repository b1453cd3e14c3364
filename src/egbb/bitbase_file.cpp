/*
 * Stores a finished table as a header followed by raw entries, and judges whether bytes read back
 * belong to a given ending. write_table derives the header from the ending and its entries;
 * decode_header later compares it with the same ending. Checking the entries against the stored
 * checksum is left to the caller of decode_header.
 */
#include "egbb/bitbase_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "egbb/bitbase_index.h"

namespace egbb {
namespace {

constexpr uint8_t MAGIC[8] = {'T', 'V', 'B', 'B', 1, 0, 0, 0};

// Shifting fixes the byte order in the file whatever the host uses: the value 0x1234 in 4 bytes
// becomes 34 12 00 00.
void put(uint8_t* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out[i] = uint8_t(v >> (8 * i));
}
uint64_t get(const uint8_t* in, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; i++) v |= uint64_t(in[i]) << (8 * i);
  return v;
}

}  // namespace

// A full group of eight bytes gets one xor and one multiply, and so does each byte left over: 20
// bytes take 2 + 4 rounds.
uint64_t table_checksum(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ULL;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * 0x100000001b3ULL;
  }
  for (; i < size; i++) h = (h ^ data[i]) * 0x100000001b3ULL;
  return h;
}

std::string table_file_name(int id) { return std::string(ending(id).name) + ".egbb"; }

void encode_header(const TableHeader& h, uint8_t out[HEADER_SIZE]) {
  std::memset(out, 0, HEADER_SIZE);
  std::memcpy(out, MAGIC, 8);
  std::memcpy(out + 8, h.name, 8);
  put(out + 16, h.men, 4);
  put(out + 20, h.longest, 4);
  put(out + 24, h.count, 8);
  put(out + 32, h.checksum, 8);
}

bool decode_header(const uint8_t* in, size_t size, int id, TableHeader& h) {
  // The size covers header and entries together. Testing it first keeps the subtraction of
  // HEADER_SIZE below from wrapping around.
  if (size < HEADER_SIZE || std::memcmp(in, MAGIC, 8) != 0) return false;
  std::memcpy(h.name, in + 8, 8);
  h.men = uint32_t(get(in + 16, 4));
  h.longest = uint32_t(get(in + 20, 4));
  h.count = get(in + 24, 8);
  h.checksum = get(in + 32, 8);
  const Ending& e = ending(id);
  // Zero-filled like the stored name, since all eight bytes are compared.
  char name[8] = {};
  std::memcpy(name, e.name, std::strlen(e.name));
  return std::memcmp(name, h.name, 8) == 0 && h.men == uint32_t(e.men) && h.count == e.size &&
         size - HEADER_SIZE == e.size;
}

bool write_table(const std::string& folder, int id, const uint8_t* entries, int longest) {
  const Ending& e = ending(id);
  TableHeader h{};
  std::memcpy(h.name, e.name, std::strlen(e.name));
  h.men = uint32_t(e.men);
  h.longest = uint32_t(longest);
  h.count = e.size;
  h.checksum = table_checksum(entries, e.size);
  uint8_t head[HEADER_SIZE];
  encode_header(h, head);
  std::string path = folder + table_file_name(id);
  // A temporary name of this process's own: two builders may write at once.
  std::string temp = path + "." + std::to_string(getpid()) + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(head, 1, HEADER_SIZE, f) == HEADER_SIZE &&
            std::fwrite(entries, 1, e.size, f) == e.size;
  // Buffered data may fail to reach the disk only at the close, so its result counts too. The
  // close stands first so that it also runs after a failed write.
  ok = (std::fclose(f) == 0) && ok;
  // Renamed into place only when whole, so a reader never maps half a file.
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace egbb
