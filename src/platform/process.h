// The process as the system started it: its argument words and who opened it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The argument words after the program name. POSIX: argv's bytes as they are. Windows: the
// wide command line in UTF-8, so that a word holds any character, not only the ANSI code page's.
std::vector<std::string> argumentWords(int argc, const char* const* argv);

// True when the process has a console window made for it alone: it was started from the file
// manager (a double-click, or files dropped onto it), not from a console or a script. Always
// false on POSIX.
bool consoleIsItsOwn();

}  // namespace platform
