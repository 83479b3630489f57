// Running numbered jobs on a pool of threads while their results are taken in order: workers
// produce, the calling thread consumes job 0, 1, 2 ... as each is ready, and the bytes in flight
// (claimed and not yet consumed) stay within a budget.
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

struct OrderedJobLimits {
    unsigned threadCount = 1;       // workers; 1 runs every job on the calling thread, no thread started
    std::uint64_t budgetBytes = 0;  // bytes in flight; a job whose turn it is to be consumed always runs
};

// Calls produce(worker, i) for every i in [0, jobCount) and consume(i, result) in order of i, on
// the calling thread; `worker` (below threadCount) names the thread, so that each may keep state
// of its own, such as a decoder. cost(i), the bytes job i may hold until consumed, is asked before it is
// claimed; a job starts only when its cost fits in what the budget has left, or when every
// earlier job has been consumed, so one job larger than the budget still runs, alone.
// produce runs on the workers, several at once, and must touch nothing shared but what it is
// given; consume and cost run on the calling thread only.
template <typename Result>
void runOrderedJobs(std::uint32_t jobCount, const OrderedJobLimits& limits,
                    const std::function<std::uint64_t(std::uint32_t)>& cost,
                    const std::function<Result(unsigned, std::uint32_t)>& produce,
                    const std::function<void(std::uint32_t, Result&&)>& consume) {
    if (limits.threadCount <= 1) {
        for (std::uint32_t i = 0; i < jobCount; ++i) consume(i, produce(0, i));
        return;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::uint32_t nextClaim = 0;    // the next job a worker takes
    std::uint32_t nextConsume = 0;  // the next job the caller consumes
    std::uint64_t bytesInFlight = 0;
    std::deque<std::optional<Result>> ready;  // slot k holds job nextConsume + k once produced
    std::deque<std::uint64_t> costs;          // of admitted jobs not yet consumed, same indexing
    bool stopping = false;

    // Workers claim only jobs the caller has admitted against the budget.
    auto worker = [&](unsigned self) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return stopping || nextClaim == jobCount || costs.size() > nextClaim - nextConsume;
            });
            if (stopping || nextClaim == jobCount) return;
            const std::uint32_t job = nextClaim++;
            lock.unlock();
            Result result = produce(self, job);
            lock.lock();
            ready[job - nextConsume].emplace(std::move(result));
            changed.notify_all();
        }
    };

    std::vector<std::thread> workers;
    workers.reserve(limits.threadCount);
    for (unsigned t = 0; t < limits.threadCount; ++t) workers.emplace_back(worker, t);

    std::uint32_t nextCosted = 0;  // jobs [nextConsume, nextCosted) have a cost noted and are admitted
    std::unique_lock lock(mutex);
    while (nextConsume < jobCount) {
        // Admit as many jobs as the budget allows; the next one to consume is always admitted.
        while (nextCosted < jobCount) {
            const std::uint64_t jobCost = cost(nextCosted);
            if (nextCosted != nextConsume && bytesInFlight + jobCost > limits.budgetBytes) break;
            bytesInFlight += jobCost;
            costs.push_back(jobCost);
            ready.emplace_back();
            ++nextCosted;
            changed.notify_all();
        }
        changed.wait(lock, [&] { return ready.front().has_value(); });
        Result result = std::move(*ready.front());
        ready.pop_front();
        bytesInFlight -= costs.front();
        costs.pop_front();
        const std::uint32_t job = nextConsume++;
        lock.unlock();
        consume(job, std::move(result));
        lock.lock();
    }
    stopping = true;
    changed.notify_all();
    lock.unlock();
    for (std::thread& thread : workers) thread.join();
}

}  // namespace databin
