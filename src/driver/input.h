// Standard input: whole lines for the command loop, and the poll that a
// running search makes to notice input without blocking.
#pragma once
#include <string>

class Searcher;

// Bytes or lines waiting on standard input: non-zero when a read would not
// block (end of input counts as waiting). Never blocks.
int input_available();

// The poll of a searching thread: answers "." lines with the status line,
// keeps every other complete line for the command loop (stopping the
// search), and applies the clock's stop rules when nothing waits.
void check_input(Searcher& s);

// Blocks until one whole line is read (newline kept; a last line without one
// gets it added). False at the end of input once nothing is left.
bool read_input_line(std::string& line);

// Forgets everything buffered (tests only).
void reset_input_buffer();
