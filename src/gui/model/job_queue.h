// The window's long work: a queue of jobs that one worker thread runs in turn, with each job's
// progress (fraction, rate, time left) and a cancel request, and the results handed back to the
// window's thread in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "databin/read/entry_walk.h"

namespace gui {

// What the window shows of the running job.
struct JobProgress {
    bool running = false;
    std::string title;
    bool measured = false;       // false: no figures yet, or the job gives none
    databin::WalkProgress walk;  // the figures the job gave last
    double fraction = 0;         // of the job's bytes (of its entries when it gives no bytes), 0 to 1
    std::string text;            // entries done of all, MB, rate and time left
    bool cancellable = false;
    bool cancelRequested = false;
};

// Handed to a job's work: it reports the walk's progress and asks whether to stop.
class JobContext final : public databin::ProgressObserver {
public:
    void update(const databin::WalkProgress& progress) override;
    void clear() override {}
    bool stopRequested() const override;

private:
    friend class JobQueue;
    JobContext(class JobQueue& queue) : queue_(queue) {}
    JobQueue& queue_;
};

class JobQueue {
public:
    // What a job does on the window's thread once it is done: apply its results.
    using Finish = std::function<void()>;
    // What a job does on the worker.
    using Work = std::function<Finish(JobContext& context)>;

    // `notify` is called, from any thread, when a job starts, ends or has new progress (at most
    // once per `progressEvery`, but always for a job's last figures); the window then calls
    // progress() and applyFinished().
    explicit JobQueue(std::function<void()> notify,
                      std::chrono::milliseconds progressEvery = std::chrono::milliseconds(100));
    // Asks the running job to stop, drops the waiting ones and waits for the worker.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Queues a job. A `cancellable` job is asked to stop when cancel() is called, and does so at
    // its next stop point (the next entry; an update rolls back what it wrote); others run to
    // their end.
    void push(std::string title, bool cancellable, Work work);
    // Asks the running job to stop, when it can.
    void cancel();

    JobProgress progress() const;
    // True while a job runs or waits.
    bool busy() const;
    // Runs the finishing parts of the jobs done so far, in order; false when there were none.
    bool applyFinished();
    // Waits until no job runs or waits and the end of the last was notified (for tests).
    void waitIdle();

private:
    friend class JobContext;
    struct Job {
        std::string title;
        bool cancellable;
        Work work;
    };
    void run();
    void report(const databin::WalkProgress& walk);
    bool stopRequested() const;

    using Clock = std::chrono::steady_clock;
    std::function<void()> notify_;
    const std::chrono::milliseconds progressEvery_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> waiting_;
    std::deque<Finish> finished_;
    JobProgress progress_;
    Clock::time_point started_;
    Clock::time_point notified_;
    std::uint64_t pushed_ = 0;  // jobs queued so far
    std::uint64_t ended_ = 0;   // jobs run, their end notified
    bool closing_ = false;
    std::thread worker_;  // last: it starts once everything above is ready
};

}  // namespace gui
