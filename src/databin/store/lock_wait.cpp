// Waiting for an archive's other holders, with a bounded poll.
#include "databin/store/lock_wait.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace databin {

std::chrono::milliseconds lockWait() {
    const char* text = std::getenv("DATABIN_TEST_LOCK_WAIT_MS");
    if (text == nullptr || *text == 0) return kLockWait;
    char* end = nullptr;
    const unsigned long milliseconds = std::strtoul(text, &end, 10);
    return *end == 0 ? std::chrono::milliseconds(milliseconds) : kLockWait;
}

platform::File::Held waitToHold(const std::function<platform::File::Held()>& hold) {
    platform::File::Held held = hold();
    if (!held.busy) return held;
    // Polled: neither system can wait for a lock with a time limit. Short naps first, for the
    // common update that ends within milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + lockWait();
    std::chrono::milliseconds nap{1};
    while (held.busy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(nap);
        nap = std::min(nap * 2, std::chrono::milliseconds{50});
        held = hold();
    }
    return held;
}

}  // namespace databin
