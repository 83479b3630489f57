// window_probe CLASS SECONDS: every 10 ms for SECONDS, asks the first window of class CLASS to
// answer (WM_NULL through SendMessageTimeoutW, which waits until the window's thread takes it),
// prints each wait over 50 ms as it ends, then the longest wait and how many answers came: how
// long the window stopped answering while another program (the window's end-to-end test) drives
// it. Exit status 1 when no such window is there, 2 when it stopped answering for 5 seconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: window_probe CLASS SECONDS\n");
        return 2;
    }
    const HWND window = FindWindowW(argv[1], nullptr);
    if (window == nullptr) {
        std::fwprintf(stderr, L"no window of class %ls\n", argv[1]);
        return 1;
    }
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const double seconds = std::wcstod(argv[2], nullptr);
    double longestMs = 0;
    long answers = 0;
    for (;;) {
        LARGE_INTEGER before;
        QueryPerformanceCounter(&before);
        if ((before.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart) >= seconds) break;
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result) == 0) {
            std::printf("the window did not answer for 5000 ms\n");
            return 2;
        }
        LARGE_INTEGER after;
        QueryPerformanceCounter(&after);
        const double ms = 1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) / frequency.QuadPart;
        if (ms > longestMs) longestMs = ms;
        if (ms > 50) {
            std::printf("wait %.1f ms at %.2f s\n", ms,
                        static_cast<double>(before.QuadPart - start.QuadPart) / frequency.QuadPart);
        }
        ++answers;
        Sleep(10);
    }
    std::printf("longest wait %.1f ms over %ld answers\n", longestMs, answers);
    return 0;
}
