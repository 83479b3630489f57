// A preload library that makes closing a file slow, as Windows makes it where an antivirus
// filter scans each written file when its handle is closed. Every descriptor that the process
// opens for writing (a file it creates, or one it writes over) is remembered; its close() sleeps
// SLOW_CLOSE_DELAY_MS milliseconds (default 1, fractions allowed) before closing. Other closes
// (the archive read, pipes, sockets) are left as they are. For the benchmark only:
//   LD_PRELOAD=build/bench/libslow_close.so SLOW_CLOSE_DELAY_MS=5 databin ngpcUnpack big.databin
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kTrackedDescriptors = 1 << 16;
std::atomic<bool> openForWriting[kTrackedDescriptors];

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::chrono::microseconds closeDelay() {
    static const std::chrono::microseconds delay = [] {
        const char* text = std::getenv("SLOW_CLOSE_DELAY_MS");
        const double milliseconds = text != nullptr ? std::atof(text) : 1.0;
        return std::chrono::microseconds(static_cast<long long>(milliseconds * 1000));
    }();
    return delay;
}

int remember(int fd, int flags) {
    if (fd >= 0 && fd < kTrackedDescriptors) {
        openForWriting[fd] = (flags & O_ACCMODE) != O_RDONLY;
    }
    return fd;
}

mode_t modeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

// Every way of opening a path ends here: openat64 of the C library opens as the others would.
int openAndRemember(int dirFd, const char* path, int flags, mode_t mode) {
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return remember(real(dirFd, path, flags, mode), flags);
}

// The mode argument of an open whose last named argument is `flags`.
#define SLOW_CLOSE_MODE(flags, mode)                    \
    va_list arguments;                                  \
    va_start(arguments, flags);                         \
    const mode_t mode = modeArgument(flags, arguments); \
    va_end(arguments)

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    SLOW_CLOSE_MODE(flags, mode);
    return openAndRemember(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    SLOW_CLOSE_MODE(flags, mode);
    return openAndRemember(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dirFd, const char* path, int flags, ...) {
    SLOW_CLOSE_MODE(flags, mode);
    return openAndRemember(dirFd, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dirFd, const char* path, int flags, ...) {
    SLOW_CLOSE_MODE(flags, mode);
    return openAndRemember(dirFd, path, flags, mode);
}

__attribute__((visibility("default"))) int close(int fd) {
    static const auto real = next<int (*)(int)>("close");
    if (fd >= 0 && fd < kTrackedDescriptors && openForWriting[fd].exchange(false)) {
        std::this_thread::sleep_for(closeDelay());
    }
    return real(fd);
}

}  // extern "C"
