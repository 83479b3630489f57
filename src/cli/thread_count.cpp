// The thread count, from the environment or the hardware.
#include "cli/thread_count.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace cli {
namespace {

// Takes a usable environment value as it stands, and otherwise the hardware's count cut to this
// limit.
constexpr unsigned kMaxThreads = 256;

}  // namespace

unsigned threadCount() {
    if (const char* text = std::getenv("DATABIN_THREADS"); text != nullptr) {
        unsigned value = 0;
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, value);
        // stop == end refuses trailing characters: "8x" parses as 8 yet falls through to the
        // hardware count, as do "0", "257" and "".
        if (error == std::errc{} && stop == end && value >= 1 && value <= kMaxThreads) return value;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : std::min(hardware, kMaxThreads);
}

}  // namespace cli
