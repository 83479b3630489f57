// The queue of long work: jobs run in turn on one worker, their results are applied on the
// caller's thread in order, and Cancel reaches the running job when it can stop.
#include "gui/model/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace gui {
namespace {

TEST(JobQueue, JobsRunInTurnAndFinishInOrder) {
    // Atomic because the notices may come from the worker's thread. The vector below needs no such
    // care: it is changed only by the finishing functions, which applyFinished runs on this
    // thread.
    std::atomic<int> notified{0};
    JobQueue queue([&] { ++notified; });
    std::vector<int> applied;
    for (int job = 0; job < 5; ++job) {
        // The job returns the function that applies its result. It captures the number by value,
        // since the loop variable is gone by the time applyFinished runs it.
        queue.push("job", false, [&applied, job](JobContext&) -> JobQueue::Finish {
            return [&applied, job] { applied.push_back(job); };
        });
    }
    queue.waitIdle();
    EXPECT_TRUE(applied.empty());  // nothing applied behind the window's back
    // True when there was something to apply. The second call below finds nothing left and says
    // false, so no result is applied twice.
    EXPECT_TRUE(queue.applyFinished());
    EXPECT_EQ(applied, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(queue.applyFinished());
    EXPECT_FALSE(queue.busy());
    EXPECT_GE(notified.load(), 10);  // a start and an end per job
}

TEST(JobQueue, CancelStopsACancellableJobOnly) {
    for (const bool cancellable : {true, false}) {
        JobQueue queue([] {});
        // Waiting for this flag makes sure that cancel meets a running job and not one still in
        // the queue. The release flag then lets the job end that cancel cannot reach.
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
        // A plain bool is enough: the worker writes it before the job ends, and it is read only
        // after waitIdle.
        bool sawStop = false;
        queue.push("long", cancellable, [&](JobContext& context) -> JobQueue::Finish {
            started = true;
            while (!context.stopRequested() && !release) std::this_thread::yield();
            sawStop = context.stopRequested();
            return nullptr;
        });
        while (!started) std::this_thread::yield();
        EXPECT_EQ(queue.progress().title, "long");
        queue.cancel();
        // Must come before the release, while the job is still held. A job pushed as not
        // cancellable does not even show the request.
        EXPECT_EQ(queue.progress().cancelRequested, cancellable);
        release = true;
        queue.waitIdle();
        EXPECT_EQ(sawStop, cancellable);
        EXPECT_FALSE(queue.progress().running);
    }
}

TEST(JobQueue, ProgressGivesFractionRateAndTimeLeft) {
    JobQueue queue([] {});
    std::atomic<bool> reported{false};
    // Keeps the job running until its progress has been read.
    std::atomic<bool> release{false};
    queue.push("walk", true, [&](JobContext& context) -> JobQueue::Finish {
        databin::WalkProgress walk;
        walk.entryCount = 4;
        walk.entriesDone = 4;  // the last update always shows
        walk.storedTotal = 200;
        walk.storedDone = 200;
        // 3,000,000 bytes appear as "3.0 MB", so a megabyte is a million bytes here.
        walk.contentBytes = 3'000'000;
        context.update(walk);
        reported = true;
        while (!release) std::this_thread::yield();
        return nullptr;
    });
    while (!reported) std::this_thread::yield();
    const JobProgress progress = queue.progress();
    EXPECT_TRUE(progress.measured);
    EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
    // Only the beginning is compared, as the rate that follows depends on how long the test took.
    EXPECT_EQ(progress.text.rfind("4/4 entries, 3.0 MB, ", 0), 0u) << progress.text;
    EXPECT_NE(progress.text.find(" left"), std::string::npos);
    release = true;
    queue.waitIdle();
}

TEST(JobQueue, ClosingStopsTheRunningJob) {
    // Declared outside the block so that it outlives the queue, whose job writes to it.
    std::atomic<bool> started{false};
    {
        JobQueue queue([] {});
        queue.push("endless", true, [&](JobContext& context) -> JobQueue::Finish {
            started = true;
            while (!context.stopRequested()) std::this_thread::yield();
            return nullptr;
        });
        // Still waiting behind the endless job when the block ends. Closing the queue must drop
        // it, not work it off.
        queue.push("never", false, [](JobContext&) -> JobQueue::Finish {
            ADD_FAILURE() << "a job waiting at the close ran";
            return nullptr;
        });
        while (!started) std::this_thread::yield();
    }
    // Getting here is the result: if closing did not ask the endless job to stop, the test would
    // hang at the end of the block.
    SUCCEED();
}

}  // namespace
}  // namespace gui
