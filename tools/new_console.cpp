// new_console ANSWERS PROGRAM [WORD ...]: starts PROGRAM with the words in a console of its own,
// as the file manager starts a program that files were dropped onto, with standard input read
// from the file ANSWERS and standard output and error those of new_console itself; waits for it
// and exits with its status. The end-to-end tests use it to stand for the file manager.
// new_console --screen ANSWERS PROGRAM [WORD ...]: the same, but standard output and error are the
// new console itself; once PROGRAM ends, the console's screen is written to standard output in
// UTF-8, one line per row up to the cursor's, each without the blanks at its end. The tests use
// it to see what a person at the console sees.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One word of a command line, quoted so that CommandLineToArgvW and the C runtime give it back.
std::wstring quoted(const std::wstring& word) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}

// The rows of `screen` up to the cursor's, each without its trailing blanks, in UTF-8.
std::string screenText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen, &info)) return "new_console: cannot read the screen\n";
    std::wstring text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD got = 0;
        ::ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &got);
        row.resize(got);
        row.erase(row.find_last_not_of(L' ') + 1);
        text += row + L"\n";
    }
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    const bool screen = words != nullptr && count > 1 && std::wcscmp(words[1], L"--screen") == 0;
    if (screen) {
        --count;
        ++words;
    }
    if (words == nullptr || count < 3) {
        std::fprintf(stderr, "usage: new_console [--screen] ANSWERS PROGRAM [WORD ...]\n");
        return 2;
    }
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE console = nullptr;
    if (screen) {
        ::FreeConsole();
        if (!::AllocConsole() ||
            (console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr)) == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "new_console: cannot make a console\n");
            return 2;
        }
    }
    const HANDLE answers =
        ::CreateFileW(words[1], GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (answers == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "new_console: cannot open the answers\n");
        return 2;
    }
    std::wstring commandLine;
    for (int i = 2; i < count; ++i) commandLine += (i > 2 ? L" " : L"") + quoted(words[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = answers;
    startup.hStdOutput = screen ? console : inheritable(output);
    startup.hStdError = screen ? console : inheritable(::GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(words[2], commandLine.data(), nullptr, nullptr, TRUE, screen ? 0 : CREATE_NEW_CONSOLE,
                          nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "new_console: cannot start the program (%lu)\n", ::GetLastError());
        return 2;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    ::GetExitCodeProcess(process.hProcess, &status);
    if (screen) {
        const std::string text = screenText(console);
        DWORD written = 0;
        ::WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    return static_cast<int>(status);
}
