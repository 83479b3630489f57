// The window's sink for the library's events: the messages pane gets each event's line, as the
// console prints it, and the damaged entries are kept as facts for the pane that lists them.
#pragma once

#include <string>
#include <vector>

#include "databin/base/entry_problem.h"
#include "databin/base/events.h"

namespace gui {

class MessageEvents : public databin::EventSink {
public:
    void report(const databin::Event& event) override;

    // Adds a line of the window's own (with its line end), in turn with the events' lines.
    void add(const std::string& line) { lines_ += line; }

    const std::string& lines() const { return lines_; }
    const std::vector<databin::EntryProblem>& damaged() const { return damaged_; }

private:
    std::string lines_;
    std::vector<databin::EntryProblem> damaged_;
};

}  // namespace gui
