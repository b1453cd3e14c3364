// talvern-book: builds book.dat from PGN games, imports a Polyglot book, and
// shows a book's table for a position.
#pragma once

// The whole program; returns its exit status (0 done, 1 failed, 2 misused).
int book_tool_main(int argc, char** argv);
