// Windows: the wide command line, and telling a start from Explorer.
#include "platform/process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/command_line.h"
#include "platform/wide_text_win32.h"

namespace platform {

// The C runtime's argv is in the ANSI code page, where a character outside it has already
// become '?'; the wide command line still holds it. It is split as splitCommandLine says, so that
// a quoted folder with a trailing backslash stays one word.
std::vector<std::string> argumentWords(int, const char* const*) {
    return splitCommandLine(utf8FromWide(::GetCommandLineW()));
}

// A console that lists this process alone was made for it: a shell that started it would be
// attached too. Explorer, a double-click or a drop, starts a console program so.
bool consoleIsItsOwn() {
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace platform
