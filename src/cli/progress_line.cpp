// Drawing the progress line with carriage returns.
#include "cli/progress_line.h"

#include <cinttypes>
#include <cstdio>

#include "platform/terminal.h"

namespace cli {
namespace {

// At most this often; a redraw per entry would cost more than reading small entries.
constexpr std::chrono::milliseconds kRedrawInterval{250};

}  // namespace

ProgressLine::ProgressLine()
    : enabled_(platform::standardErrorIsTerminal()), start_(Clock::now()), lastDrawn_(start_) {}

std::string ProgressLine::text(const databin::WalkProgress& progress, double seconds) {
    const double megabytes = static_cast<double>(progress.contentBytes) / 1e6;
    const double rate = seconds > 0 ? megabytes / seconds : 0;
    // Time left by the stored bytes still to read, which track the work better than entries do.
    const double doneShare = progress.storedTotal > 0
                                 ? static_cast<double>(progress.storedDone) / static_cast<double>(progress.storedTotal)
                                 : static_cast<double>(progress.entriesDone) /
                                       static_cast<double>(progress.entryCount > 0 ? progress.entryCount : 1);
    const auto left = static_cast<std::uint64_t>(doneShare > 0 ? seconds * (1 - doneShare) / doneShare + 0.5 : 0);
    char line[160];
    std::snprintf(line, sizeof line,
                  "%" PRIu64 "/%" PRIu64 " entries, %.1f MB, %.1f MB/s, %" PRIu64 ":%02" PRIu64 " left",
                  progress.entriesDone, progress.entryCount, megabytes, rate, left / 60, left % 60);
    return line;
}

void ProgressLine::update(const databin::WalkProgress& progress) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    const std::string line = text(progress, std::chrono::duration<double>(now - start_).count());
    std::fflush(stdout);  // lines printed before stay above the progress line
    erase();
    std::fprintf(stderr, "%s\r", line.c_str());
    std::fflush(stderr);
    drawnWidth_ = line.size();
}

void ProgressLine::erase() {
    if (drawnWidth_ == 0) return;
    std::fprintf(stderr, "%s\r", std::string(drawnWidth_, ' ').c_str());
    std::fflush(stderr);
    drawnWidth_ = 0;
}

}  // namespace cli
