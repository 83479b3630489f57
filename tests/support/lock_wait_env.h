// The tests' wait for an archive's other holders. A test that meets a held archive on purpose
// would otherwise wait the tool's whole kLockWait each time: the test process sets
// DATABIN_TEST_LOCK_WAIT_MS to kTestLockWaitMs when it starts (unless the environment sets it
// already), for itself and for every tool it starts, under Wine too.
#pragma once

#include <optional>
#include <string>

namespace test_support {

constexpr const char* kTestLockWaitMs = "300";

// Sets DATABIN_TEST_LOCK_WAIT_MS to `milliseconds` while it lives, then puts the old value back.
class LockWaitFor {
public:
    explicit LockWaitFor(const char* milliseconds);
    ~LockWaitFor();
    LockWaitFor(const LockWaitFor&) = delete;
    LockWaitFor& operator=(const LockWaitFor&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace test_support
