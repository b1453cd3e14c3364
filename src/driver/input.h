// Standard input: whole lines for the command loop, and the poll that a
// running search makes to notice input without blocking.
#pragma once
#include <string>

#include "search/search_listener.h"

struct SearchRun;

// Input that a search read and kept (pending_input set, pending_text holding
// whole lines): the command loop runs it line by line before it reads
// anything new. Until a line is run it waits for every search, the ones its
// own neighbours start included.
struct HeldInput {
  bool pending_input = false;
  std::string pending_text;
  size_t offered = 0;  // bytes of pending_text the running search has been shown
};
extern HeldInput held_input;

// Gives the input buffers their room; called once at start-up.
void init_input();

// Input waiting: non-zero when a complete line is buffered or a read of
// standard input would not block (end of input counts as waiting). Never
// blocks.
int input_available();

// Lines that the command loop will run before reading anything new: input
// kept by a search, or complete lines already buffered.
bool input_waiting();

// Asked by a batch command between two positions: takes in what waits on
// standard input (never blocking) and answers whether the batch must stop,
// because a waiting line starts with quit or standard input has ended. The
// input itself stays for the command loop.
bool batch_interrupted();

// A search starts: every line held so far is waiting input for it, to be
// handed to its listener once like a line that has just arrived.
void begin_search_input();

// The poll of a searching thread. Each complete line not yet run that this
// search has not seen, the held ones first, goes to the search listener,
// whose answer says whether it stops the search (the line is then kept for
// the command loop), is kept without stopping it, or was answered on the
// spot. The answer is whether waiting input stops the search; with nothing
// new waiting the search's own stop rules apply. End of input stops the
// search.
PollAnswer check_input(SearchRun& run);

// The oldest held line (newline kept) into line, for the command loop;
// false when nothing is held.
bool take_held_line(std::string& line);

// Blocks until one whole line is read (newline kept; a last line without one
// gets it added). False at the end of input once nothing is left.
bool read_input_line(std::string& line);

// Forgets everything buffered (tests only).
void reset_input_buffer();
