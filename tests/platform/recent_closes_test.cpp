// When the closer pool hands closes over: only while closes stay slow, whatever came before.
#include "platform/recent_closes.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using std::chrono::microseconds;

constexpr microseconds kThreshold{200};
constexpr microseconds kFast{20};    // a close on Linux
constexpr microseconds kSlow{5000};  // a scanned close on Windows, or a preempted one on Linux

// `count` closes taking `took` each, after which slow() must say `slowAfter`.
struct Closes {
    int count;
    microseconds took;
    bool slowAfter;
};

struct Case {
    const char* name;
    std::vector<Closes> closes;
};

TEST(RecentCloses, SlowOnlyWhileEnoughOfTheRecentClosesAre) {
    const Case cases[] = {
        {"no close yet", {{0, kFast, false}}},
        {"one slow close among many fast ones", {{1000, kFast, false}, {1, kSlow, false}, {1000, kFast, false}}},
        {"slow closes far apart never add up",
         {{1, kSlow, false}, {15, kFast, false}, {1, kSlow, false}, {15, kFast, false}, {1, kSlow, false}}},
        {"a close of exactly the threshold is not slow", {{100, kThreshold, false}}},
        {"every close slow: from the fourth", {{3, kSlow, false}, {1, kSlow, true}, {1000, kSlow, true}}},
        {"four slow closes among fast ones", {{1, kSlow, false}, {5, kFast, false}, {3, kSlow, true}}},
        {"closes fast again: back once the slow ones leave the window",
         {{100, kSlow, true}, {12, kFast, true}, {1, kFast, false}, {1000, kFast, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecentCloses recent(kThreshold);
        int closed = 0;
        for (const Closes& closes : c.closes) {
            for (int i = 0; i < closes.count; ++i) recent.record(closes.took);
            closed += closes.count;
            EXPECT_EQ(recent.slow(), closes.slowAfter) << "after " << closed << " closes";
        }
    }
}

TEST(RecentCloses, AZeroThresholdIsSlowFromTheFirstClose) {
    RecentCloses recent(microseconds{0});
    EXPECT_TRUE(recent.slow());
    for (int i = 0; i < 100; ++i) recent.record(microseconds{0});
    EXPECT_TRUE(recent.slow());
}

}  // namespace
}  // namespace platform
