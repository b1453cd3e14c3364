// The search bench: a fixed set of positions, each searched to a fixed
// depth with fresh tables and one thread. The total node count is a
// signature of the search: it changes only when the search (or the
// evaluation and move order it relies on) behaves differently.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "eval/personality.h"

inline constexpr int BENCH_DEPTH = 8;
extern const char* const BENCH_POSITIONS[];
extern const size_t BENCH_POSITION_COUNT;

// Searches every bench position to depth on the engine as it is set up, with
// fresh tables for each; returns the total time in ms and fills total_nodes.
int search_bench_positions(int depth, uint64_t& total_nodes);

// The bench's own set-up: one thread, small tables, no book, no bitbases,
// params in all three phases. No protocol listens, so the searches print
// nothing and read no input.
void prepare_bench(const PersonalityParams& params);

// `talvern bench [depth]`, the command line of distributed testers: sets the
// engine up with prepare_bench and the default personality built into the
// binary (built_in_personality), so that neither the folder nor its talvern.ini changes the count;
// searches the positions and prints a summary, then the last line
// "<nodes> nodes <nps> nps". Reads no input. Returns the exit code.
int run_bench_command(int argc, char** argv);
