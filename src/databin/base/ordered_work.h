// Jobs done on several threads and committed on the calling thread in job order, with a budget
// on the bytes that jobs taken but not yet committed may hold.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace databin {

// Runs work(state, job) for jobs 0 .. jobCount-1 on `threadCount` threads, and commit(job,
// result) on the calling thread in job order. Each thread that works jobs has a State of its own
// (its decoder and buffers, say), made from `stateArgs` and used by that thread alone: one per
// worker, and one for the calling thread, which works the job to be committed next itself when
// no worker has taken it. A job is taken only while the weights of the jobs taken and not yet
// committed, its own included, stay within `budget`, or when no other is in flight; and at
// most kJobsInFlightPerThread jobs per thread are in flight, however light, since each holds
// buffers of its own. Stops taking jobs after the first commit that returns false, and returns
// false then; true when every job was committed. With one thread, each job is worked and
// committed in turn on the calling thread, with one State, and no thread is started.
inline constexpr std::size_t kJobsInFlightPerThread = 4;

template <typename Result, typename State, typename... StateArgs>
bool runInOrder(std::size_t jobCount, unsigned threadCount, std::uint64_t budget,
                const std::function<std::uint64_t(std::size_t job)>& weightOf,
                const std::function<Result(State& state, std::size_t job)>& work,
                const std::function<bool(std::size_t job, Result& result)>& commit, StateArgs&&... stateArgs) {
    std::deque<State> states;  // a deque, so that a State need not be movable
    if (threadCount <= 1) {
        State& state = states.emplace_back(stateArgs...);
        for (std::size_t job = 0; job < jobCount; ++job) {
            Result result = work(state, job);
            if (!commit(job, result)) return false;
        }
        return true;
    }
    for (unsigned t = 0; t <= threadCount; ++t) states.emplace_back(stateArgs...);

    std::mutex mutex;
    std::condition_variable jobOpen;      // workers wait here for room to take a job
    std::condition_variable resultReady;  // the caller waits here for the job it commits next
    std::vector<std::optional<Result>> done(jobCount);
    std::size_t nextJob = 0;
    std::size_t nextCommit = 0;  // jobs nextCommit .. nextJob-1 are in flight
    std::uint64_t inFlight = 0;
    const std::size_t maxJobsInFlight = kJobsInFlightPerThread * threadCount;
    bool stop = false;

    const auto workerLoop = [&](State& state) {
        std::unique_lock lock(mutex);
        for (;;) {
            jobOpen.wait(lock, [&] {
                return stop || nextJob >= jobCount || inFlight == 0 ||
                       (nextJob - nextCommit < maxJobsInFlight && inFlight + weightOf(nextJob) <= budget);
            });
            if (stop || nextJob >= jobCount) return;
            const std::size_t job = nextJob++;
            inFlight += weightOf(job);
            lock.unlock();
            Result result = work(state, job);
            lock.lock();
            done[job] = std::move(result);
            // Only the job to be committed next wakes the caller: one wake-up per job at most.
            if (job == nextCommit) resultReady.notify_one();
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned worker = 0; worker < threadCount; ++worker)
        workers.emplace_back(workerLoop, std::ref(states[worker]));

    bool allCommitted = true;
    for (std::size_t job = 0; job < jobCount && allCommitted; ++job) {
        std::optional<Result> result;
        {
            std::unique_lock lock(mutex);
            if (nextJob == job) {
                // No worker has taken the job the caller needs next: rather than wait for one,
                // the caller works it itself, with the state after the workers'.
                nextJob = job + 1;
                inFlight += weightOf(job);
                lock.unlock();
                result = work(states[threadCount], job);
                lock.lock();
            } else {
                resultReady.wait(lock, [&] { return done[job].has_value(); });
                result = std::move(done[job]);
                done[job].reset();
            }
        }
        allCommitted = commit(job, *result);
        result.reset();  // its memory goes before the budget lets another job take more
        {
            std::lock_guard lock(mutex);
            inFlight -= weightOf(job);
            nextCommit = job + 1;
            if (!allCommitted) stop = true;
        }
        jobOpen.notify_all();
    }
    return allCommitted;  // the workers are joined as they go out of scope, before the states
}

// runInOrder for jobs that need no state of their own.
template <typename Result>
bool runInOrder(std::size_t jobCount, unsigned threadCount, std::uint64_t budget,
                const std::function<std::uint64_t(std::size_t job)>& weightOf,
                const std::function<Result(std::size_t job)>& work,
                const std::function<bool(std::size_t job, Result& result)>& commit) {
    struct NoState {};
    return runInOrder<Result, NoState>(
        jobCount, threadCount, budget, weightOf, [&](NoState&, std::size_t job) { return work(job); }, commit);
}

}  // namespace databin
