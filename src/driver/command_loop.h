// Start-up and the input loop: the run-time initialisation, the start-up file
// talvern.ini, the command line, then standard input line by line, each run
// by the active protocol (protocol.h).
#pragma once

// Run-time initialisation, before the start-up file. Installs the xboard
// protocol.
void init_engine();

// Runs talvern.ini as one command list; false when it is missing or asks to end.
bool read_ini();

// The whole engine: start-up, command line, input loop. Returns the exit code.
// `talvern bench [depth]` runs the search bench instead (bench_command.h).
int engine_main(int argc, char** argv);
