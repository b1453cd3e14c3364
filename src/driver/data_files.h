// Where the engine's own files are: talvern.ini, personality/, book.dat and
// egbb/. A GUI or a tester may start the engine from any folder, so each is
// looked for in the working folder first (as it always was), then beside the
// binary, then in the shared folder of an installed binary
// (<prefix>/share/talvern beside <prefix>/bin/talvern, as make install lays
// them out).
#pragma once
#include <string>

// The folder of the running binary, with its trailing separator; empty when
// the platform cannot tell.
std::string binary_folder();

// The path under which name (a file or a folder, relative) is found: name
// itself when the working folder has it or when no other folder has it (so
// that messages about a missing file name it as before), else the first
// other folder's path to it. Folders are searched in the order above.
std::string find_data_file(const std::string& name);

// Where the log goes: log.txt in the working folder when the engine runs
// from a folder of its own (the working folder holds talvern.ini: a checkout,
// a copy with its files); otherwise (an installed engine that a GUI starts
// anywhere) talvern/log.txt in the user's state folder, $XDG_STATE_HOME or
// ~/.local/state, made when missing. Empty when there is no such place: no
// log then.
std::string log_file_path();
