/*
 * Turns a walk's counters and the elapsed seconds into one line of text, extrapolating the time
 * left from the share of work done so far.
 */
#include "render/progress_text.h"

#include <cinttypes>
#include <cstdio>

namespace render {

std::string progressText(const databin::WalkProgress& progress, double seconds) {
    const double megabytes = static_cast<double>(progress.contentBytes) / 1e6;
    const double rate = seconds > 0 ? megabytes / seconds : 0;
    // Time left by the stored bytes still to read, which track the work better than entries do.
    const double doneShare = progress.storedTotal > 0
                                 ? static_cast<double>(progress.storedDone) / static_cast<double>(progress.storedTotal)
                                 : static_cast<double>(progress.entriesDone) /
                                       static_cast<double>(progress.entryCount > 0 ? progress.entryCount : 1);
    // Adding 0.5 before the cast rounds to the nearest second, and no progress gives 0 instead of
    // a division by zero. A quarter done after 30 s gives 30 * 0.75 / 0.25 = 90, shown as 1:30.
    const auto left = static_cast<std::uint64_t>(doneShare > 0 ? seconds * (1 - doneShare) / doneShare + 0.5 : 0);
    char line[160];
    std::snprintf(line, sizeof line,
                  "%" PRIu64 "/%" PRIu64 " entries, %.1f MB, %.1f MB/s, %" PRIu64 ":%02" PRIu64 " left",
                  progress.entriesDone, progress.entryCount, megabytes, rate, left / 60, left % 60);
    return line;
}

}  // namespace render
