// Closing written files off the thread that writes them. On Windows a file's close is where
// antivirus filters scan what was written, synchronously, and it can cost milliseconds where the
// writes cost microseconds: a pool of closer threads lets the writing thread go on to the next
// file meanwhile. Files to be flushed to the disk before their close (a backup's) are flushed
// there too, side by side. The pool holds handles only, never buffers, and at most kMaxOutstandingCloses
// of them at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"

namespace platform {

// Closer threads a pool starts by default (at most; they are started only as closes wait).
inline constexpr unsigned kDefaultCloserThreads = 32;
inline constexpr unsigned kMaxCloserThreads = 256;
// Handles queued or being closed at once, well below every system's per-process limits: the
// writing thread waits for a close to end before it hands over another.
inline constexpr std::size_t kMaxOutstandingCloses = 512;

// The closer thread count that pools made from now on use (0: every close on the caller's
// thread). A process-wide setting: the console sets it from DATABIN_CLOSE_THREADS at start.
void setCloserThreads(unsigned count);
unsigned closerThreads();

// A close that failed: the tag and path its file was handed over with.
struct FailedClose {
    std::uint64_t tag;
    std::string path;
};

class CloserPool {
public:
    explicit CloserPool(unsigned threadLimit = closerThreads());
    // Waits for every close handed over.
    ~CloserPool();
    CloserPool(const CloserPool&) = delete;
    CloserPool& operator=(const CloserPool&) = delete;

    // Closes `file`, written at `path`, on a closer thread (or here, when the pool has none);
    // `tag` names it among the failures. With `flushFirst`, the file is flushed to the disk
    // before it is closed, and a failed flush fails it too: files flushed side by side share
    // the file system's commits. A new thread starts when no closer is free and the limit allows.
    void close(File file, std::uint64_t tag, std::string path, bool flushFirst = false);
    // Waits for every close handed over so far and returns those that failed, by ascending
    // tag; they are not returned again.
    std::vector<FailedClose> finish();

private:
    struct Pending {
        File file;
        FailedClose label;
        bool flushFirst;
    };
    void closeOne(Pending& pending);
    void serve();

    const unsigned threadLimit_;
    std::mutex mutex_;
    std::condition_variable work_;  // a close is queued, or the pool stops
    std::condition_variable done_;  // a close ended
    std::deque<Pending> queue_;
    std::size_t outstanding_ = 0;  // queued or being closed
    unsigned idleThreads_ = 0;
    bool stopping_ = false;
    std::vector<FailedClose> failed_;
    std::vector<std::thread> threads_;
};

}  // namespace platform
