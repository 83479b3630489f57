// Windows: the wide command line, the console's code page, and telling a start from Explorer.
#include "platform/process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "platform/wide_text_win32.h"

namespace platform {
namespace {

UINT consoleCodePageAtStart = 0;

void restoreConsoleCodePage() { ::SetConsoleOutputCP(consoleCodePageAtStart); }

}  // namespace

// The C runtime's argv is in the ANSI code page, where a character outside it has already
// become '?'; the wide command line still holds it.
std::vector<std::string> argumentWords(int, const char* const*) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (wide == nullptr) return words;
    for (int i = 1; i < count; ++i) words.push_back(utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return words;
}

// The code page belongs to the console, which outlives the process when a shell shares it: it is
// put back at exit so that the shell's own output is not read as UTF-8 afterwards.
void printUtf8ToConsole() {
    consoleCodePageAtStart = ::GetConsoleOutputCP();
    if (consoleCodePageAtStart == 0 || consoleCodePageAtStart == CP_UTF8) return;
    if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreConsoleCodePage);
}

// A console that lists this process alone was made for it: a shell that started it would be
// attached too. Explorer, a double-click or a drop, starts a console program so.
bool consoleIsItsOwn() {
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace platform
