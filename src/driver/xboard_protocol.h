// The xboard command table: every command word of the protocol, the start-up
// options and the test commands, run word by word from a command list, and
// the engine's turn after every word.
#pragma once
#include <string>
#include <vector>

class Protocol;

// A command list: pointers to the words, in order, then two null entries.
using CommandList = std::vector<char*>;

// Runs one command list word by word; false when the engine must end.
bool parse_commands(CommandList& words);

// Tokenizes text (cut in place) and runs it as one command list.
bool run_command_text(std::string& text);

// The xboard protocol object: the command loop's protocol at start-up.
Protocol& xboard_protocol();
