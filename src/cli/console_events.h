// The console's sink for the library's events: each event's line on standard output as it comes.
#pragma once

#include "databin/base/events.h"
#include "databin/base/progress.h"

namespace cli {

// Prints the line of each event on standard output, clearing `progress`'s line first when given.
class ConsoleEvents : public databin::EventSink {
public:
    explicit ConsoleEvents(databin::ProgressObserver* progress = nullptr) : progress_(progress) {}
    void report(const databin::Event& event) override;

private:
    databin::ProgressObserver* progress_;
};

}  // namespace cli
