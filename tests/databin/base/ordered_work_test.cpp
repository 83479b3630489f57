#include "databin/base/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>

namespace databin {
namespace {

TEST(OrderedWork, ResultsAreConsumedInOrderWhateverTheThreadCount) {
    for (unsigned threads : {1u, 2u, 7u}) {
        std::vector<std::uint32_t> consumed;
        runInOrder<std::uint64_t>(
            500, threads, 1000, [](std::size_t) { return 10; },
            [](std::size_t job) {
                if (job % 37 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // finish out of order
                return std::uint64_t{job} * job;
            },
            [&](std::size_t job, std::uint64_t& square) {
                EXPECT_EQ(square, std::uint64_t{job} * job);
                consumed.push_back(static_cast<std::uint32_t>(job));
                return true;
            });
        ASSERT_EQ(consumed.size(), 500u) << threads;
        for (std::uint32_t i = 0; i < consumed.size(); ++i) EXPECT_EQ(consumed[i], i) << threads;
    }
}

// A worker's state: which one it is, and whether a thread is using it now.
struct WorkerState {
    explicit WorkerState(std::atomic<unsigned>& made) : number(made++) {}
    unsigned number;
    std::atomic<bool> busy{false};
};

// Jobs of random cost, some beyond the whole budget: what is in flight never exceeds the budget,
// except for one job alone. Each state serves one thread at a time: one per worker and one for
// the calling thread.
TEST(OrderedWork, BytesInFlightStayWithinTheBudget) {
    constexpr std::uint64_t kBudget = 100;
    std::vector<std::uint64_t> costs(300);
    std::mt19937 rng(5);
    for (std::uint64_t& c : costs) c = rng() % 10 == 0 ? 150 : rng() % 40;
    std::atomic<std::uint64_t> inFlight{0};
    std::atomic<std::uint64_t> peak{0};
    std::atomic<bool> overBudget{false};
    std::atomic<bool> stateShared{false};
    std::atomic<unsigned> statesMade{0};
    runInOrder<std::size_t, WorkerState>(
        costs.size(), 4, kBudget, [&](std::size_t job) { return costs[job]; },
        [&](WorkerState& state, std::size_t job) {
            if (state.busy.exchange(true)) stateShared = true;
            const std::uint64_t now = inFlight += costs[job];
            if (now > kBudget && now != costs[job]) overBudget = true;
            std::uint64_t seen = peak;
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (job % 5)));
            state.busy = false;
            return job;
        },
        [&](std::size_t job, std::size_t& result) {
            EXPECT_EQ(result, job);
            inFlight -= costs[job];
            return true;
        },
        statesMade);
    EXPECT_FALSE(overBudget);
    EXPECT_FALSE(stateShared);
    EXPECT_EQ(statesMade.load(), 5u);  // 4 workers and the calling thread
    EXPECT_GT(peak.load(), 40u);       // the workers did run side by side
}

TEST(OrderedWork, AFalseCommitStopsTheJobs) {
    for (unsigned threads : {0u, 1u, 3u}) {
        std::atomic<std::size_t> worked{0};
        std::vector<std::size_t> committed;
        const bool all = runInOrder<int>(
            1000, threads, 4, [](std::size_t) { return 1; },
            [&](std::size_t) {
                ++worked;
                return 0;
            },
            [&](std::size_t job, int&) {
                committed.push_back(job);
                return job < 9;
            });
        EXPECT_FALSE(all);
        EXPECT_EQ(committed.size(), 10u) << threads;
        EXPECT_LE(worked.load(), 10u + 4u) << threads;  // no more than the budget beyond the stop
    }
}

}  // namespace
}  // namespace databin
