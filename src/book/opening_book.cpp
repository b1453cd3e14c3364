/*
 * Checks a book file when it is opened, then answers every lookup from disk through the one open
 * handle. open_book accepts a file only after sections_sorted has confirmed the key order that
 * find_book_entry's binary search depends on. choose_book_move plays each candidate on the
 * position, searches the mover's section for the resulting key, takes the move back, and then
 * weighs and prints the hits. Lookups move the shared file position, so each one seeks before it
 * reads.
 */
#include "book/opening_book.h"

#include <algorithm>
#include <cinttypes>
#include <utility>
#include <vector>

#include "book/book_params.h"

EngineBook engine_book;

namespace {

const char* const SECTION_NAMES[2] = {"White's", "Black's"};

// A short read counts as failure, whether the file ended or an error occurred.
bool read_exact(std::FILE* file, unsigned char* buffer, size_t bytes) {
  return std::fread(buffer, 1, bytes, file) == bytes;
}

// Streams both sections once; a key below its predecessor within a section
// would make the binary search miss records, so the file is refused.
bool sections_sorted(const OpeningBook& book, std::string& problem) {
  std::vector<unsigned char> buffer(BOOK_RECORD_BYTES * 4096);
  // Widened before adding, since two 32-bit counts can sum past the int range.
  const int64_t ends[2] = {book.white_count, int64_t(book.white_count) + book.black_count};
  int64_t index = 0;
  uint64_t previous = 0;
  while (index < ends[1]) {
    int64_t batch = std::min<int64_t>(ends[1] - index, 4096);
    // No seek is needed: open_book has just read the header, so the file stands at record 0.
    if (!read_exact(book.file, buffer.data(), size_t(batch) * BOOK_RECORD_BYTES)) {
      problem = "cannot be read";
      return false;
    }
    for (int64_t k = 0; k < batch; ++k, ++index) {
      uint64_t key = decode_book_entry(buffer.data() + k * BOOK_RECORD_BYTES).key;
      // Order starts afresh at the first Black record. Equal neighbouring keys are accepted.
      bool section_start = index == 0 || index == ends[0];
      if (!section_start && key < previous) {
        char text[128];
        int section = index < ends[0] ? 0 : 1;
        std::snprintf(text, sizeof text, "the records of %s moves are not sorted (record %" PRId64 ")",
                      SECTION_NAMES[section], index);
        problem = text;
        return false;
      }
      previous = key;
    }
  }
  return true;
}

}  // namespace

void close_book(OpeningBook& book) {
  if (book.file) std::fclose(book.file);
  // Resetting the handle and both counts makes a second close harmless and lets find_book_entry
  // refuse the closed book.
  book = OpeningBook{};
}

BookOpenResult open_book(OpeningBook& book, const char* path, std::string& problem) {
  // Whatever was open is closed first, so even BOOK_MISSING leaves the book closed.
  close_book(book);
  problem.clear();
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return BOOK_MISSING;
  // Unbuffered: every lookup step is one seek and one 16-byte read, and no
  // stale buffer can hide a record.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // Stored before the checks, so that close_book releases the file when one of them fails.
  book.file = file;

  char text[160];
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  unsigned char header[BOOK_HEADER_BYTES];
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    problem = "cannot be read";
  } else if (size < BOOK_HEADER_BYTES) {
    std::snprintf(text, sizeof text, "%ld bytes, shorter than its %d-byte header", size, BOOK_HEADER_BYTES);
    problem = text;
  } else if (!read_exact(file, header, sizeof header)) {
    problem = "cannot be read";
  } else {
    book.white_count = int32_t(get_le32(header));
    book.black_count = int32_t(get_le32(header + 4));
    // The size must match exactly: 3 White and 2 Black records need 8 + 16 * 5 = 88 bytes.
    int64_t expected = book_record_offset(int64_t(book.white_count) + book.black_count);
    if (book.white_count < 0 || book.black_count < 0) {
      std::snprintf(text, sizeof text, "negative record count (%d for White's moves, %d for Black's)",
                    book.white_count, book.black_count);
      problem = text;
    } else if (expected != size) {
      std::snprintf(text, sizeof text,
                    "its header counts %d + %d records, %" PRId64 " bytes, but the file has %ld bytes",
                    book.white_count, book.black_count, expected, size);
      problem = text;
    } else {
      // The result can be dropped because a failure always fills `problem`, which is what the test
      // below goes by.
      sections_sorted(book, problem);
    }
  }
  if (!problem.empty()) {
    close_book(book);
    return BOOK_DAMAGED;
  }
  return BOOK_OPENED;
}

bool find_book_entry(const OpeningBook& book, int section, uint64_t key, BookEntry& entry) {
  if (!book.file || (section != 0 && section != 1)) return false;
  // Both bounds are inclusive record numbers: with 3 White and 2 Black records, section 0 spans 0
  // to 2 and section 1 spans 3 to 4. An empty section gives hi = lo - 1, and the loop never runs.
  int64_t lo = section == 0 ? 0 : book.white_count;
  int64_t hi = section == 0 ? int64_t(book.white_count) - 1 : int64_t(book.white_count) + book.black_count - 1;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    unsigned char record[BOOK_RECORD_BYTES];
    // A failed seek or read is reported like an absent key; `entry` is written only on a hit.
    if (std::fseek(book.file, long(book_record_offset(mid)), SEEK_SET) != 0 ||
        !read_exact(book.file, record, sizeof record))
      return false;
    BookEntry e = decode_book_entry(record);
    if (e.key == key) {
      entry = e;
      return true;
    }
    if (e.key < key) lo = mid + 1;
    else hi = mid - 1;
  }
  return false;
}

Move choose_book_move(Position& s, const Move* moves, int count, const OpeningBook& book,
                      BookRandom& random, const BookOutput& out, BookTable form) {
  struct Candidate {
    BookEntry entry;
    bool found;
    Move move;
    int weight;
  };
  // One move must be made on top of the position.
  if (!book.file || s.history_room() < 1) return 0;
  Candidate table[MAX_MOVES];
  count = std::min(count, MAX_MOVES);
  // Read before any move is made: the sections are divided by the side that moved, not the side to
  // move afterwards.
  const int side = s.player;
  int total = 0;  // at most 256 moves of 3 * 65535 games
  bool any_found = false;
  for (int i = 0; i < count; ++i) {
    Candidate& c = table[i];
    c = {BookEntry{}, false, moves[i], 0};
    s.do_move(c.move);
    // A move that repeats a position would hand the opponent a draw claim:
    // it is not looked up.
    if (!s.is_draw() && find_book_entry(book, side, s.hash_key, c.entry)) {
      c.found = true;
      c.weight = c.entry.wins + c.entry.losses + c.entry.draws;
      total += c.weight;
      any_found = true;
    }
    s.undo_move();
  }
  // Most played first. The order matters beyond the printout, because the choice below settles
  // equal sums in favour of the earlier row.
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (table[j].weight > table[i].weight) std::swap(table[i], table[j]);

  // A record whose counts are all 0 is listed with played 0 and never
  // chosen, so the table shows as soon as any move is in the book.
  if (!any_found) return 0;
  // A single loss or draw among the records found is enough to bring back the full columns.
  bool results = false;
  for (int i = 0; i < count; ++i) results |= table[i].found && (table[i].entry.losses || table[i].entry.draws);
  const bool counts_only = form == BookTable::WHAT_THE_BOOK_HAS && !results;
  out(counts_only ? "  Move   Played   Share\n" : "  Move   Played     +        -        =     Learn  Sortv\n");
  int best = 0;
  Move chosen = 0;
  for (int i = 0; i < count; ++i) {
    const Candidate& c = table[i];
    if (!c.found) continue;
    const BookEntry& e = c.entry;
    const int played = c.weight;
    int sortv = 0;
    float win_pct = 0, loss_pct = 0, draw_pct = 0;
    // Guards the divisions: with played above 0, total is above 0 too.
    if (played > 0) {
      // Score in whole percent, a draw counting half: 40 wins and 30 draws in 100 games give (4000
      // + 1500) / 100 = 55.
      int score = (100 * e.wins + 50 * e.draws) / played;
      // With learn 100, played 100, score 55 and total 250 this is 550000 / 25000 = 22. The
      // product can pass the int range, hence 64 bits.
      sortv = int(int64_t(e.learn) * played * score / (int64_t(total) * 100));
      win_pct = 100.0f * e.wins / float(played);
      loss_pct = 100.0f * e.losses / float(played);
      draw_pct = 100.0f * e.draws / float(played);
    }
    char move_text[16], line[128];
    move_to_text(c.move, move_text);
    if (counts_only)
      std::snprintf(line, sizeof line, "%6s %8d %7.2f%%\n", move_text, played,
                    total > 0 ? 100.0 * played / total : 0.0);
    else
      std::snprintf(line, sizeof line, "%6s %8d %7.2f%% %7.2f%% %7.2f%% %6d %6d\n", move_text, played,
                    double(win_pct), double(loss_pct), double(draw_pct), int(e.learn), sortv);
    out(line);
    // A move whose sortv is 0, through learn 0, only losses or a share that rounds down to
    // nothing, is listed but cannot be chosen and uses up no random number. If all are 0, the
    // function returns 0 although the table was printed.
    if (sortv > 0) {
      // Integer division makes the extra 0 to 4, and 5 only when the generator returns exactly
      // 32767. A move at 20 that draws 4 beats one at 22 that draws 0.
      int sum = sortv + BOOK_RANDOM_SPAN * random.next() / BOOK_RANDOM_MAX;
      if (sum > best) {
        best = sum;
        chosen = c.move;
      }
    }
  }
  return chosen;
}

// Goes through the same routine as a real choice, so it also advances `random` and changes later
// picks from that generator.
void show_book(Position& s, const OpeningBook& book, BookRandom& random, const BookOutput& out, BookTable form) {
  if (!book.file || s.history_room() < 1) return;
  MoveList legal;
  s.gen_legal_moves(legal);
  choose_book_move(s, legal.moves, legal.count, book, random, out, form);
}
