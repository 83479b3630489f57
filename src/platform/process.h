// The process as the system started it: its argument words, its console and who opened it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The argument words after the program name. POSIX: argv's bytes as they are. Windows: the
// wide command line in UTF-8, so that a word holds any character, not only the ANSI code page's.
std::vector<std::string> argumentWords(int argc, const char* const* argv);

// Makes the console show the UTF-8 the tool prints (Windows: the console's output code page is
// UTF-8 until the process ends, then the one it had). Nothing on POSIX.
void printUtf8ToConsole();

// True when the process has a console window made for it alone: it was started from the file
// manager (a double-click, or files dropped onto it), not from a console or a script. Always
// false on POSIX.
bool consoleIsItsOwn();

}  // namespace platform
