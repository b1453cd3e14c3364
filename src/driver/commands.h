// The command loop: start-up, the start-up file, the command table and the
// engine's turn.
#pragma once
#include <string>
#include <vector>

// A command list: pointers to the words, in order, then two null entries.
using CommandList = std::vector<char*>;

// Runs one command list word by word; false when the engine must end.
bool parse_commands(CommandList& words);

// Tokenizes text (cut in place) and runs it as one command list.
bool run_command_text(std::string& text);

// Run-time initialisation, before the start-up file.
void init_engine();

// Runs talvern.ini as one command list; false when it is missing or asks to end.
bool read_ini();

// The whole engine: start-up, command line, input loop. Returns the exit code.
int engine_main(int argc, char** argv);
