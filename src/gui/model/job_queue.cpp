// JobQueue: one worker, a queue of jobs, their progress and their results in order.
#include "gui/model/job_queue.h"

#include "render/progress_text.h"

namespace gui {

void JobContext::update(const databin::WalkProgress& progress) { queue_.report(progress); }

bool JobContext::stopRequested() const { return queue_.stopRequested(); }

JobQueue::JobQueue(std::function<void()> notify, std::chrono::milliseconds progressEvery)
    : notify_(std::move(notify)), progressEvery_(progressEvery), worker_([this] { run(); }) {}

JobQueue::~JobQueue() {
    {
        // Set under the lock, so the worker cannot test closing_ and then fall asleep just as it
        // changes.
        std::lock_guard lock(mutex_);
        closing_ = true;
        waiting_.clear();
        // Only a cancellable job is asked to stop; any other runs to its end, and the join below
        // waits for it. Results not yet applied are dropped with the queue.
        progress_.cancelRequested = progress_.cancellable;
    }
    changed_.notify_all();
    worker_.join();
}

void JobQueue::push(std::string title, bool cancellable, Work work) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(title), cancellable, std::move(work)});
        // Counted in the same locked step as the queuing, so waitIdle() cannot take a queued job
        // for finished work.
        ++pushed_;
    }
    changed_.notify_all();
}

void JobQueue::cancel() {
    {
        std::lock_guard lock(mutex_);
        // Without a job that can stop, nothing is recorded or notified.
        if (!progress_.running || !progress_.cancellable) return;
        progress_.cancelRequested = true;
    }
    // Called with the mutex released, here and elsewhere: the callback may call progress(), which
    // takes the same mutex.
    notify_();
}

JobProgress JobQueue::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

bool JobQueue::busy() const {
    std::lock_guard lock(mutex_);
    return progress_.running || !waiting_.empty();
}

bool JobQueue::applyFinished() {
    std::deque<Finish> done;
    {
        std::lock_guard lock(mutex_);
        // The results are taken out first and run unlocked, so a finishing part may push() a new
        // job.
        done.swap(finished_);
    }
    for (Finish& finish : done) {
        // A job may return an empty Finish; it still counts as done in the return value.
        if (finish) finish();
    }
    return !done.empty();
}

void JobQueue::waitIdle() {
    std::unique_lock lock(mutex_);
    // busy() would not do here: it turns false before the last notification is made.
    changed_.wait(lock, [this] { return ended_ == pushed_; });
}

void JobQueue::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
            if (closing_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
            // The job leaves the queue and becomes the running one under one lock, so busy() sees
            // no gap between. The reset also clears the previous job's cancel request.
            progress_ = JobProgress{};
            progress_.running = true;
            progress_.title = job.title;
            progress_.cancellable = job.cancellable;
            // The first figures too are held back until progressEvery_ has passed since the start.
            started_ = notified_ = Clock::now();
        }
        notify_();
        JobContext context(*this);
        // Runs unlocked, since the work calls back into report() and stopRequested(), which lock.
        Finish finish = job.work(context);
        {
            std::lock_guard lock(mutex_);
            // The result is queued in the same step that ends the job's progress, so whoever sees
            // it ended finds its result.
            finished_.push_back(std::move(finish));
            progress_ = JobProgress{};
        }
        notify_();
        {
            std::lock_guard lock(mutex_);
            ++ended_;
        }
        changed_.notify_all();
    }
}

void JobQueue::report(const databin::WalkProgress& walk) {
    {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        const bool last = walk.entriesDone == walk.entryCount;
        // At 100 ms, figures 30 ms after the last notification are dropped and those after 110 ms
        // pass. The job's last figures always pass, so the display does not stop short of the end.
        if (!last && now - notified_ < progressEvery_) return;
        notified_ = now;
        progress_.measured = true;
        progress_.walk = walk;
        const auto share = [](std::uint64_t done, std::uint64_t total) {
            // Nothing to do counts as complete, which also avoids dividing by zero.
            return total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
        };
        progress_.fraction =
            walk.storedTotal != 0 ? share(walk.storedDone, walk.storedTotal) : share(walk.entriesDone, walk.entryCount);
        progress_.text = render::progressText(walk, std::chrono::duration<double>(now - started_).count());
    }
    notify_();
}

bool JobQueue::stopRequested() const {
    std::lock_guard lock(mutex_);
    return progress_.cancelRequested;
}

}  // namespace gui
