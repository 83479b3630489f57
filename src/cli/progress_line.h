// The progress line of the long reading commands on standard error: entries done of all, MB,
// rate and time left, redrawn in place a few times a second, and only on a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "databin/read/entry_walk.h"

namespace cli {

class ProgressLine final : public databin::ProgressObserver {
public:
    // Draws nothing unless standard error is a terminal.
    ProgressLine();
    ~ProgressLine() override { erase(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(const databin::WalkProgress& progress) override;
    void clear() override { erase(); }

private:
    void erase();

    using Clock = std::chrono::steady_clock;
    bool enabled_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
    std::size_t drawnWidth_ = 0;  // what clear() must blank out; 0 when nothing is shown
};

}  // namespace cli
