// The diff's JSON document made from its events, written as it goes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/base/events.h"

namespace cli {

// {"old": {...}, "new": {...}, "entries": [...], "problems": [...], "extract": {...} (when
// extracting), "summary": {...}}, laid out as nlohmann-json dumps it whole with two-space
// indentation. The opening is handed to `write` at the diff's beginning and each entry's text as
// it comes; the problems and the files not written, which come after the entries, are kept until
// the closing counts. The lines of other events (opening the archives, making the mod folder)
// come before the document, which then never begins.
class DiffJsonEvents : public databin::EventSink {
public:
    explicit DiffJsonEvents(std::function<void(std::string_view text)> write) : write_(std::move(write)) {}
    void report(const databin::Event& event) override;

private:
    struct SideProblem {
        databin::DiffSide side;
        databin::EntryProblem problem;
    };
    struct FailedWrite {
        std::uint32_t entryNumber;
        std::string path;
    };

    void begin(const databin::DiffBeginEvent& archives);
    void differs(const databin::EntryDiffersEvent& entry);
    void modFolder(const databin::ModFolderEvent& folder);
    void end(const databin::DiffSummaryEvent& counts);

    std::function<void(std::string_view text)> write_;
    bool anyEntry_ = false;
    // Kept small, as damage may reach every entry.
    std::vector<SideProblem> problems_;
    std::vector<FailedWrite> failedWrites_;
    std::string extract_;  // the extract's object, once the mod folder is done
};

}  // namespace cli
