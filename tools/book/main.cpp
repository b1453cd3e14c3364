/*
 * Passes the command line to book_tool_main, whose result becomes the exit code.
 */
#include "book/book_tool.h"

int main(int argc, char** argv) { return book_tool_main(argc, argv); }
