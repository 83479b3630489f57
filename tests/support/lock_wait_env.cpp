// Setting the tests' lock wait.
#include "support/lock_wait_env.h"

#include <cstdlib>

namespace test_support {
namespace {

constexpr const char* kVariable = "DATABIN_TEST_LOCK_WAIT_MS";

// Runs before any test: the environment is the process's, so it reaches every tool started.
const bool kShortWaitSet = ::setenv(kVariable, kTestLockWaitMs, 0) == 0;

}  // namespace

LockWaitFor::LockWaitFor(const char* milliseconds) {
    (void)kShortWaitSet;
    if (const char* old = std::getenv(kVariable)) old_ = old;
    ::setenv(kVariable, milliseconds, 1);
}

LockWaitFor::~LockWaitFor() {
    if (old_) {
        ::setenv(kVariable, old_->c_str(), 1);
    } else {
        ::unsetenv(kVariable);
    }
}

}  // namespace test_support
