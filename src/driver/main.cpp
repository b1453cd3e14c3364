/*
 * Process entry point, which hands the arguments to engine_main and returns its result.
 */
#include "driver/command_loop.h"

int main(int argc, char** argv) { return engine_main(argc, argv); }
