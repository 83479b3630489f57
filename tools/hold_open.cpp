// hold_open PATH SHARE SECONDS: opens PATH for reading with the share mode SHARE ("none", "read"
// or "readwrite"), prints "held" once it has the handle, and keeps it until its standard input ends or
// SECONDS have passed. The end-to-end tests use it to stand for another program, such as the game,
// that has the archive open while the tool runs: Windows refuses opens that conflict with it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Ends the process if the test that started it never lets go, so no holder outlives its test.
DWORD WINAPI exitWhenTimeIsUp(void* milliseconds) {
    ::Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(milliseconds)));
    ::ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
    DWORD shareMode = 0;
    if (argc == 4 && std::strcmp(argv[2], "read") == 0) {
        shareMode = FILE_SHARE_READ;
    } else if (argc == 4 && std::strcmp(argv[2], "readwrite") == 0) {
        shareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (argc != 4 || std::strcmp(argv[2], "none") != 0) {
        std::fprintf(stderr, "usage: hold_open PATH none|read|readwrite SECONDS\n");
        return 2;
    }
    const HANDLE file =
        ::CreateFileA(argv[1], GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("can't open %s: error %lu\n", argv[1], ::GetLastError());
        return 1;
    }
    const auto milliseconds = static_cast<std::uintptr_t>(std::strtoul(argv[3], nullptr, 10)) * 1000;
    const HANDLE timer =
        ::CreateThread(nullptr, 0, exitWhenTimeIsUp, reinterpret_cast<void*>(milliseconds), 0, nullptr);
    if (timer != nullptr) ::CloseHandle(timer);

    std::printf("held\n");
    std::fflush(stdout);
    char chunk[256];
    DWORD got = 0;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    while (::ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {}
    ::CloseHandle(file);
    return 0;
}
