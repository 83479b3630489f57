// Windows: a console is a handle that has a console mode. What the tool prints to one is handed
// to it as UTF-16 through WriteConsoleW: the C runtime writes a line byte by byte, and not every
// console puts a UTF-8 character written in pieces back together; some show each byte alone.
#include "platform/terminal.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/wide_text_win32.h"

namespace platform {
namespace {

UINT consoleCodePageAtStart = 0;
bool errorIsConsole = false;

// Standard output and error, where they were a console, write into a pipe; a thread reads it and
// writes the text to the console.
struct ConsoleFeed {
    HANDLE console = nullptr;
    HANDLE pipeRead = nullptr;
    HANDLE thread = nullptr;
    int savedOutput = -1;  // duplicates of the console's descriptors, put back at exit
    int savedError = -1;
};
ConsoleFeed feed;

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

void restoreConsoleCodePage() { ::SetConsoleOutputCP(consoleCodePageAtStart); }

// How many bytes at the start of `text` end on a whole UTF-8 character: the first bytes of one
// that a later read completes wait for it.
std::size_t wholeCharacters(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

void writeToConsole(std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    DWORD written = 0;
    if (!wide.empty()) ::WriteConsoleW(feed.console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

DWORD WINAPI forwardToConsole(void*) {
    char buffer[4096];
    std::string pending;
    DWORD got = 0;
    while (::ReadFile(feed.pipeRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        const std::size_t whole = wholeCharacters(pending);
        writeToConsole(std::string_view(pending).substr(0, whole));
        pending.erase(0, whole);
    }
    writeToConsole(pending);
    return 0;
}

// At exit the descriptors get the console back, which closes the pipe's writing end, and the
// thread writes what is still in the pipe before the process ends.
void finishConsoleFeed() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (feed.savedOutput >= 0) _dup2(feed.savedOutput, 1);
    if (feed.savedError >= 0) _dup2(feed.savedError, 2);
    ::WaitForSingleObject(feed.thread, 10000);
}

// The stream writes each call at once, as the C runtime does for a console (a pipe would get a
// buffer that holds a prompt back).
int feedConsoleFrom(int descriptor, std::FILE* stream, int pipeDescriptor) {
    std::fflush(stream);
    const int saved = _dup(descriptor);
    if (saved < 0 || _dup2(pipeDescriptor, descriptor) != 0) return saved;
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return saved;
}

void startConsoleFeed() {
    const bool outputIsConsole = isConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
    if (!outputIsConsole && !errorIsConsole) return;
    HANDLE pipeWrite = nullptr;
    if (!::CreatePipe(&feed.pipeRead, &pipeWrite, nullptr, 0)) return;
    const int pipeDescriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(pipeWrite), _O_TEXT);
    if (pipeDescriptor < 0) return;
    if (outputIsConsole) feed.savedOutput = feedConsoleFrom(1, stdout, pipeDescriptor);
    if (errorIsConsole) feed.savedError = feedConsoleFrom(2, stderr, pipeDescriptor);
    _close(pipeDescriptor);
    feed.console = reinterpret_cast<HANDLE>(_get_osfhandle(outputIsConsole ? feed.savedOutput : feed.savedError));
    feed.thread = ::CreateThread(nullptr, 0, forwardToConsole, nullptr, 0, nullptr);
    std::atexit(finishConsoleFeed);
}

}  // namespace

bool standardErrorIsTerminal() { return errorIsConsole || isConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

// The code page belongs to the console, which outlives the process when a shell shares it: it is
// put back at exit so that the shell's own output is not read as UTF-8 afterwards.
void printUtf8ToConsole() {
    errorIsConsole = isConsole(::GetStdHandle(STD_ERROR_HANDLE));
    consoleCodePageAtStart = ::GetConsoleOutputCP();
    if (consoleCodePageAtStart != 0 && consoleCodePageAtStart != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreConsoleCodePage);
    startConsoleFeed();
}

}  // namespace platform
