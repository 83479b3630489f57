// The thread count, from the environment or the hardware.
#include "platform/thread_count.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/closer_pool.h"

namespace platform {
namespace {

constexpr unsigned kMaxThreads = 256;

// The whole number from `least` to kMaxThreads that the variable `name` holds, if it does.
std::optional<unsigned> countFromEnvironment(const char* name, unsigned least) {
    const char* text = std::getenv(name);
    if (text == nullptr) return std::nullopt;
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc{} && stop == end && value >= least && value <= kMaxThreads) return value;
    return std::nullopt;
}

}  // namespace

unsigned threadCount() {
    if (const std::optional<unsigned> count = countFromEnvironment(kThreadsVariable, 1)) return *count;
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : std::min(hardware, kMaxThreads);
}

void applyCloseThreadCount() {
    if (const std::optional<unsigned> count = countFromEnvironment("DATABIN_CLOSE_THREADS", 0)) {
        platform::setCloserThreads(*count);
    }
}

}  // namespace platform
