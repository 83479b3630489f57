// Whether closing a file is slow at present: the closer pool hands a close over to its threads
// only while it is. A close on Linux takes microseconds, and handing it over costs more (a queue,
// a lock and a thread woken per file); a close on Windows, where an antivirus filter scans the
// file, takes milliseconds. The pool times every close, on whichever thread, and asks here.
#pragma once

#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>

namespace platform {

class RecentCloses {
public:
    using Bits = std::uint16_t;  // one bit per close of the window, the latest lowest: set when slow
    // How many of the last closes are looked at, and how many of them must have been slow.
    static constexpr int kWindow = std::numeric_limits<Bits>::digits;
    static constexpr int kSlowInWindow = 4;

    // A close taking longer than `slowClose` is slow; zero makes every close count as slow, from
    // the first.
    explicit RecentCloses(std::chrono::microseconds slowClose) : slowClose_(slowClose) {}

    void record(std::chrono::steady_clock::duration took) {
        slowBits_ = static_cast<Bits>(slowBits_ << 1 | (took > slowClose_ ? 1 : 0));
    }

    // A single slow close does not decide: on a busy Linux machine about one close in two
    // thousand takes 5 ms or more (the writing thread is preempted in the middle of it, or the
    // kernel writes back pages), and handing every later one over for that made an unpack 6 to
    // 10% slower. Four slow closes in sixteen are no accident: at least 50 µs a close on average,
    // and a scanned close takes milliseconds. The closes handed over are timed too, so once they
    // are fast again the window empties and closes come back to the caller's thread.
    bool slow() const { return slowClose_.count() == 0 || std::popcount(slowBits_) >= kSlowInWindow; }

private:
    const std::chrono::microseconds slowClose_;
    Bits slowBits_ = 0;
};

}  // namespace platform
