// The closer threads: started on demand, fed from one queue, joined when the pool goes.
#include "platform/closer_pool.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {
namespace {

std::atomic<unsigned> configuredThreads{kDefaultCloserThreads};

}  // namespace

void setCloserThreads(unsigned count) { configuredThreads = std::min(count, kMaxCloserThreads); }

unsigned closerThreads() { return configuredThreads; }

CloserPool::CloserPool(unsigned threadLimit, std::chrono::microseconds slowClose)
    : threadLimit_(std::min(threadLimit, kMaxCloserThreads)),
      slowClose_(slowClose),
      handingOver_(threadLimit_ != 0 && slowClose.count() == 0) {}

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
    if (!handingOver_) {
        const auto start = std::chrono::steady_clock::now();
        closeOne(pending);
        handingOver_ = threadLimit_ != 0 && std::chrono::steady_clock::now() - start > slowClose_;
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return outstanding_ < kMaxOutstandingCloses; });
    queue_.push_back(std::move(pending));
    ++outstanding_;
    // Threads start until the queue is served in parallel.
    if (idleThreads_ == 0 && threads_.size() < threadLimit_) {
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
    failed_.clear();
    std::sort(failed.begin(), failed.end(), [](const FailedClose& a, const FailedClose& b) { return a.tag < b.tag; });
    return failed;
}

// Closes on the calling thread, with the lock not held.
void CloserPool::closeOne(Pending& pending) {
    const bool flushed = !pending.flushFirst || pending.file.sync();
    if (pending.file.close() && flushed) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    failed_.push_back(std::move(pending.label));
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
        lock.unlock();
        closeOne(pending);
        lock.lock();
        --outstanding_;
        done_.notify_all();
    }
}

}  // namespace platform
