// new_console ANSWERS PROGRAM [WORD ...]: starts PROGRAM with the words in a console of its own,
// as the file manager starts a program that files were dropped onto, with standard input read
// from the file ANSWERS and standard output and error those of new_console itself; waits for it
// and exits with its status. The end-to-end tests use it to stand for the file manager.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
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

}  // namespace

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count < 3) {
        std::fprintf(stderr, "usage: new_console ANSWERS PROGRAM [WORD ...]\n");
        return 2;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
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
    startup.hStdOutput = inheritable(::GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(::GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(words[2], commandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "new_console: cannot start the program (%lu)\n", ::GetLastError());
        return 2;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    ::GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
