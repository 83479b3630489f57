// Closing written files off the thread that writes them. On Windows a file's close is where
// antivirus filters scan what was written, synchronously, and it can cost milliseconds where the
// writes cost microseconds: a pool of closer threads lets the writing thread go on to the next
// file meanwhile. Files to be flushed to the disk before their close (a backup's) are flushed
// there too, side by side. The pool holds handles only, never buffers, and at most kMaxOutstandingCloses
// of them at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/recent_closes.h"

namespace platform {

// Closer threads a pool starts by default (at most; they are started only as closes wait).
inline constexpr unsigned kDefaultCloserThreads = 32;
inline constexpr unsigned kMaxCloserThreads = 256;
// Handles queued or being closed at once, well below every system's per-process limits: the
// writing thread waits for a close to end before it hands over another.
inline constexpr std::size_t kMaxOutstandingCloses = 512;
// A close (with its flush, if any) that takes longer than this is slow; while enough of the
// recent closes are slow (RecentCloses), the closer threads close. Faster closes, as on Linux,
// stay on the caller's thread, where handing them over would cost more than closing.
inline constexpr std::chrono::microseconds kSlowClose{200};

// The closer thread count that pools made from now on use (0: every close on the caller's
// thread). A process-wide setting: the console sets it from DATABIN_CLOSE_THREADS at start.
void setCloserThreads(unsigned count);
unsigned closerThreads();
// The slow close that pools made from now on use (kSlowClose; tests set zero to have every
// close handed over).
void setSlowCloseThreshold(std::chrono::microseconds slowClose);
std::chrono::microseconds slowCloseThreshold();

// A close that failed: the tag and path its file was handed over with.
struct FailedClose {
    std::uint64_t tag;
    std::string path;
};

class CloserPool {
public:
    // `slowClose`: how long a close may take before it counts as slow (zero: the threads close
    // from the first).
    explicit CloserPool(unsigned threadLimit = closerThreads(),
                        std::chrono::microseconds slowClose = slowCloseThreshold());
    // Waits for every close handed over.
    ~CloserPool();
    CloserPool(const CloserPool&) = delete;
    CloserPool& operator=(const CloserPool&) = delete;

    // Closes `file`, written at `path`, on a closer thread (or here, when the pool has none or
    // the recent closes were fast); `tag` names it among the failures. With `flushFirst`, the
    // file is flushed to the disk before it is closed, and a failed flush fails it too: files
    // flushed side by side share the file system's commits. A new thread starts when no closer
    // is free and the limit allows.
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
    void closeOne(Pending& pending, std::unique_lock<std::mutex>& lock);
    void serve();

    const unsigned threadLimit_;
    std::mutex mutex_;
    RecentCloses recentCloses_;     // closes timed on whichever thread closed them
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
