// Drawing the progress line with carriage returns.
#include "cli/progress_line.h"

#include <cstdio>

#include "platform/terminal.h"
#include "render/progress_text.h"

namespace cli {
namespace {

// At most this often; a redraw per entry would cost more than reading small entries.
constexpr std::chrono::milliseconds kRedrawInterval{250};

}  // namespace

ProgressLine::ProgressLine()
    : enabled_(platform::standardErrorIsTerminal()), start_(Clock::now()), lastDrawn_(start_) {}

void ProgressLine::update(const databin::WalkProgress& progress) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    const std::string line = render::progressText(progress, std::chrono::duration<double>(now - start_).count());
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
