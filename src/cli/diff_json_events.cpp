// The diff as one JSON document, each part serialised by nlohmann-json and written as it goes.
#include "cli/diff_json_events.h"

#include <nlohmann/json.hpp>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "databin/read/json_parts.h"
#include "render/event_lines.h"

namespace cli {
namespace {

using databin::arrayEnd;
using databin::arrayItem;
using databin::nestedJson;
using databin::printableAscii;

}  // namespace

// Entries are written as they come, while problems, failed writes and the extract result are kept
// until the summary closes the document. This needs the begin event first, failed writes before
// their folder event, and the summary last.
void DiffJsonEvents::report(const databin::Event& event) {
    if (const auto* begun = std::get_if<databin::DiffBeginEvent>(&event)) {
        begin(*begun);
    } else if (const auto* entry = std::get_if<databin::EntryDiffersEvent>(&event)) {
        differs(*entry);
    } else if (const auto* fault = std::get_if<databin::DiffFaultEvent>(&event)) {
        problems_.push_back({fault->side, fault->problem});
    } else if (const auto* failed = std::get_if<databin::OutputFileFailedEvent>(&event)) {
        failedWrites_.push_back({failed->entryNumber, printableAscii(failed->path)});
    } else if (const auto* folder = std::get_if<databin::ModFolderEvent>(&event)) {
        modFolder(*folder);
    } else if (const auto* counts = std::get_if<databin::DiffSummaryEvent>(&event)) {
        end(*counts);
    } else {
        // An event with no JSON form here falls back to its plain rendered text.
        write_(render::lineOf(event));
    }
}

// Leaves the "entries" array open for differs() to fill and end() to close.
void DiffJsonEvents::begin(const databin::DiffBeginEvent& archives) {
    // ordered_json keeps the members in the order written here, where nlohmann's default type
    // sorts them by key.
    const nlohmann::ordered_json oldArchive = {{"archive", printableAscii(archives.oldPath)},
                                               {"fileCount", archives.oldCount}};
    const nlohmann::ordered_json newArchive = {{"archive", printableAscii(archives.newPath)},
                                               {"fileCount", archives.newCount}};
    write_("{\n  \"old\": " + nestedJson(oldArchive, 1) + ",\n  \"new\": " + nestedJson(newArchive, 1) +
           ",\n  \"entries\": [");
}

// Only the sizes that exist are given: an entry changed from 100 to 120 bytes has oldSize 100 and
// newSize 120, an added one has just newSize, a removed one just oldSize.
void DiffJsonEvents::differs(const databin::EntryDiffersEvent& entry) {
    nlohmann::ordered_json object = {{"entry", entry.entryNumber}};
    switch (entry.change) {
        case databin::DiffChange::Changed:
            object["change"] = "changed";
            object["name"] = printableAscii(entry.name);
            object["oldSize"] = entry.oldSize;
            object["newSize"] = entry.newSize;
            break;
        case databin::DiffChange::Added:
            object["change"] = "added";
            object["name"] = printableAscii(entry.name);
            object["newSize"] = entry.newSize;
            break;
        case databin::DiffChange::Removed:
            object["change"] = "removed";
            object["name"] = printableAscii(entry.name);
            object["oldSize"] = entry.oldSize;
            break;
    }
    // The flag is still false for the first item, which makes the second argument true, and it is
    // set only after the write.
    write_(arrayItem(object, !anyEntry_));
    anyEntry_ = true;
}

// A folder that could not be written whole received nothing.
void DiffJsonEvents::modFolder(const databin::ModFolderEvent& folder) {
    // Made an array explicitly because a default-constructed value is null, and with no failed
    // writes "failed" should print as an empty array.
    nlohmann::ordered_json failed = nlohmann::ordered_json::array();
    for (const FailedWrite& write : failedWrites_)
        failed.push_back({{"entry", write.entryNumber}, {"path", write.path}});
    const nlohmann::ordered_json extract = {{"folder", printableAscii(folder.path)},
                                            {"written", folder.failed ? 0 : folder.files},
                                            {"failed", std::move(failed)}};
    // Held as text because the "problems" array has to come before it in the document.
    extract_ = nestedJson(extract, 1);
}

// The problems close the document, with the extract's result and the counts.
void DiffJsonEvents::end(const databin::DiffSummaryEvent& counts) {
    // anyEntry_ also tells arrayEnd whether the array stayed empty, as when the two archives do
    // not differ.
    write_(arrayEnd(!anyEntry_) + ",\n  \"problems\": [");
    for (std::size_t i = 0; i < problems_.size(); ++i) {
        const SideProblem& fault = problems_[i];
        write_(arrayItem({{"archive", fault.side == databin::DiffSide::Old ? "old" : "new"},
                          {"entry", fault.problem.entryNumber},
                          {"fault", databin::faultKey(fault.problem.fault)},
                          {"message", databin::describeProblem(fault.problem)}},
                         i == 0));
    }
    std::string text = arrayEnd(problems_.empty());
    // The text is empty when no folder event came, and the "extract" member is then left out
    // altogether.
    if (!extract_.empty()) text += ",\n  \"extract\": " + extract_;
    const nlohmann::ordered_json summary = {{"changed", counts.changed},
                                            {"added", counts.added},
                                            {"removed", counts.removed},
                                            {"unchanged", counts.unchanged}};
    // Closes the outer object that begin() opened, so nothing may be written after it.
    text += ",\n  \"summary\": " + nestedJson(summary, 1) + "\n}\n";
    write_(text);
}

}  // namespace cli
