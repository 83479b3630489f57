// The closer threads: started on demand, fed from one queue, joined when the pool goes.
#include "platform/closer_pool.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {
namespace {

// Runs file closes either on the caller's thread or on closer threads, depending on how slow
// recent closes were. close() makes that choice under the mutex; both ways go through closeOne(),
// which times the close, feeds the timing back into the next choice and keeps the label of a
// failure. outstanding_ counts only closes handed to the queue, and finish() and the destructor
// wait for it to reach zero.
std::atomic<unsigned> configuredThreads{kDefaultCloserThreads};
std::atomic<std::chrono::microseconds::rep> configuredSlowClose{kSlowClose.count()};

}  // namespace

void setCloserThreads(unsigned count) { configuredThreads = std::min(count, kMaxCloserThreads); }

unsigned closerThreads() { return configuredThreads; }

void setSlowCloseThreshold(std::chrono::microseconds slowClose) { configuredSlowClose = slowClose.count(); }

std::chrono::microseconds slowCloseThreshold() { return std::chrono::microseconds(configuredSlowClose); }

CloserPool::CloserPool(unsigned threadLimit, std::chrono::microseconds slowClose)
    : threadLimit_(std::min(threadLimit, kMaxCloserThreads)), recentCloses_(slowClose) {}

// Failures that finish() has not collected are dropped with the pool.
CloserPool::~CloserPool() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return outstanding_ == 0; });
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void CloserPool::close(File file, std::uint64_t tag, std::string path, bool flushFirst) {
    Pending pending{std::move(file), {tag, std::move(path)}, flushFirst};
    std::unique_lock<std::mutex> lock(mutex_);
    if (threadLimit_ == 0 || !recentCloses_.slow()) {
        closeOne(pending, lock);
        return;
    }
    // At 512 outstanding closes the caller blocks here; the wait releases the mutex, so closers
    // can go on and bring the count to 511.
    done_.wait(lock, [this] { return outstanding_ < kMaxOutstandingCloses; });
    queue_.push_back(std::move(pending));
    ++outstanding_;
    // Threads start until the queue is served in parallel.
    if (idleThreads_ == 0 && threads_.size() < threadLimit_) {
        // Needs no notify: the new thread blocks on the mutex until close() returns, then finds
        // the queue filled and does not sleep.
        threads_.emplace_back([this] { serve(); });
    } else if (idleThreads_ != 0) {
        lock.unlock();
        work_.notify_one();
    }
}

std::vector<FailedClose> CloserPool::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return outstanding_ == 0; });
    std::vector<FailedClose> failed = std::move(failed_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    failed_.clear();
    std::sort(failed.begin(), failed.end(), [](const FailedClose& a, const FailedClose& b) { return a.tag < b.tag; });
    return failed;
}

// Closes on the calling thread with `lock` (held on entry and on return) let go meanwhile.
void CloserPool::closeOne(Pending& pending, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    // The file is closed even when its flush failed, and the two failures together leave one
    // entry.
    const bool flushed = !pending.flushFirst || pending.file.sync();
    const bool closed = pending.file.close();
    const auto took = std::chrono::steady_clock::now() - start;
    lock.lock();
    recentCloses_.record(took);
    if (!closed || !flushed) failed_.push_back(std::move(pending.label));
}

void CloserPool::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idleThreads_;
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idleThreads_;
        if (queue_.empty()) return;  // stopping, with nothing left
        Pending pending = std::move(queue_.front());
        queue_.pop_front();
        closeOne(pending, lock);
        // Counted down only after closeOne() has recorded any failure, so whoever sees zero also
        // sees every failure.
        --outstanding_;
        // Wakes all, since waiters in close() and finish() share this condition but wait for
        // different counts.
        done_.notify_all();
    }
}

}  // namespace platform
