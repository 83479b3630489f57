// The find's JSON document made from the search's events, written as it goes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "databin/base/events.h"

namespace cli {

// {"needles": [...hex], "ignoreCase": ..., "entries": [...], "problems": [...], "summary": {...}},
// laid out as nlohmann-json dumps it whole with two-space indentation. The opening is handed to
// `write` at the search's beginning and each entry's text as it is found; the problems, which
// come after the entries, are kept as their text until the closing count.
class FindJsonEvents : public databin::EventSink {
public:
    explicit FindJsonEvents(std::function<void(std::string_view text)> write) : write_(std::move(write)) {}
    void report(const databin::Event& event) override;

private:
    void begin(const databin::SearchBeginEvent& request);
    void found(const databin::EntryFoundEvent& entry);
    void problem(const databin::EntryFaultEvent& fault);
    void end(const databin::SearchSummaryEvent& totals);

    std::function<void(std::string_view text)> write_;
    bool anyEntry_ = false;
    std::string problems_;  // the problems' array, without its brackets
};

}  // namespace cli
