// Test and debugging commands: batch runs over EPD files, the static score,
// perft, and listings of the legal moves and of the game record.
#pragma once

void command_runeval(const char* file_name);
void command_runsearch(const char* file_name);
void command_score();
void command_perft(int depth);
void command_moves();
void command_history();
