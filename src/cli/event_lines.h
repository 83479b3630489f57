// The console's words for the library's events: each event as the line the commands have always
// printed, and the sink that prints them on standard output as they come.
#pragma once

#include <string>

#include "databin/base/events.h"
#include "databin/base/progress.h"

namespace cli {

// The line that reports `event`, with its line end.
std::string lineOf(const databin::Event& event);

// Prints the line of each event on standard output, clearing `progress`'s line first when given.
class ConsoleEvents : public databin::EventSink {
public:
    explicit ConsoleEvents(databin::ProgressObserver* progress = nullptr) : progress_(progress) {}
    void report(const databin::Event& event) override;

private:
    databin::ProgressObserver* progress_;
};

}  // namespace cli
