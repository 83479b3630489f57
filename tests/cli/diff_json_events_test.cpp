// The diff's JSON written as its events come, against the whole document dumped at once: the
// same bytes with and without entries, problems and a mod folder.
#include "cli/diff_json_events.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "databin/format/entry_problem.h"

namespace databin {
namespace {

// The events are replayed in this order both to the writer and to wholeDocument, so an
// OutputFileFailedEvent has to stand before the ModFolderEvent that lists it.
struct Case {
    const char* what;
    std::vector<Event> events;  // after the DiffBeginEvent, before the DiffSummaryEvent
};

// What dumping the whole diff at once gives: nlohmann-json's own layout of the document.
std::string wholeDocument(const DiffBeginEvent& begin, const Case& c, const DiffSummaryEvent& counts) {
    // ordered_json keeps keys in the order they are put in, where plain json would sort them and
    // change the bytes. Starting from array() makes an empty list dump as [] instead of null.
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    nlohmann::ordered_json failed = nlohmann::ordered_json::array();
    // Stays null unless a ModFolderEvent comes, and that null is what later leaves the "extract"
    // key out altogether.
    nlohmann::ordered_json extract;
    for (const Event& event : c.events) {
        if (const auto* entry = std::get_if<EntryDiffersEvent>(&event)) {
            nlohmann::ordered_json object = {{"entry", entry->entryNumber}};
            object["change"] = entry->change == DiffChange::Changed ? "changed"
                               : entry->change == DiffChange::Added ? "added"
                                                                    : "removed";
            object["name"] = entry->name;
            // A side that lacks the entry gets no size key at all, not a zero: entry 3, added with
            // sizes 0 and 6, has only "newSize": 6, and entry 4, removed with 7 and 0, has only
            // "oldSize": 7.
            if (entry->change != DiffChange::Added) object["oldSize"] = entry->oldSize;
            if (entry->change != DiffChange::Removed) object["newSize"] = entry->newSize;
            entries.push_back(object);
        } else if (const auto* fault = std::get_if<DiffFaultEvent>(&event)) {
            problems.push_back({{"archive", fault->side == DiffSide::Old ? "old" : "new"},
                                {"entry", fault->problem.entryNumber},
                                {"fault", faultKey(fault->problem.fault)},
                                {"message", describeProblem(fault->problem)}});
        } else if (const auto* write = std::get_if<OutputFileFailedEvent>(&event)) {
            failed.push_back({{"entry", write->entryNumber}, {"path", write->path}});
        } else if (const auto* folder = std::get_if<ModFolderEvent>(&event)) {
            // Copies the failures gathered so far, so one that came after this event would be
            // lost. A folder that failed counts as 0 written, whatever its files field holds.
            extract = {{"folder", folder->path}, {"written", folder->failed ? 0 : folder->files}, {"failed", failed}};
        }
    }
    nlohmann::ordered_json document = {
        {"old", {{"archive", begin.oldPath}, {"fileCount", begin.oldCount}}},
        {"new", {{"archive", begin.newPath}, {"fileCount", begin.newCount}}},
        {"entries", entries},
        {"problems", problems},
    };
    // Added before the summary because insertion order is output order: "extract" sits between
    // "problems" and "summary".
    if (!extract.is_null()) document["extract"] = extract;
    document["summary"] = {{"changed", counts.changed},
                           {"added", counts.added},
                           {"removed", counts.removed},
                           {"unchanged", counts.unchanged}};
    // dump(2) indents by two spaces and ends without a newline, so the closing one is added by
    // hand.
    return document.dump(2) + "\n";
}

TEST(DiffJson, WrittenAsItGoesIsTheWholeDocument) {
    const EntryProblem damaged{1, EntryFault::StreamDamaged, 5, 90};
    const Case cases[] = {
        {"nothing differs", {}},
        {"entries and problems",
         {DiffFaultEvent{DiffSide::Old, "old.bin", damaged},
          EntryDiffersEvent{DiffChange::Changed, 1, "0001.dat", 4, 5},
          DiffFaultEvent{DiffSide::New, "new.bin", damaged}, EntryDiffersEvent{DiffChange::Added, 3, "0003.dat", 0, 6},
          EntryDiffersEvent{DiffChange::Removed, 4, "0004.dat", 7, 0}}},
        {"a mod folder",
         {EntryDiffersEvent{DiffChange::Added, 3, "0003.dat", 0, 6}, ModFolderEvent{"mod", 1, 1, false}}},
        {"a mod folder not written",
         {EntryDiffersEvent{DiffChange::Changed, 1, "0001.dat", 4, 5},
          EntryDiffersEvent{DiffChange::Changed, 2, "0002.dat", 4, 5}, OutputFileFailedEvent{2, "mod/0002.dat", false},
          ModFolderEvent{"mod", 1, 0, true}}},
    };
    const DiffBeginEvent begin{"old.bin", "new.bin", 4, 5};
    // The same counts serve every case and are only copied through, so they need not agree with
    // the events: "nothing differs" still gets these numbers.
    const DiffSummaryEvent counts{2, 1, 1, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written;
        // The sink appends each piece of text, so only the joined result is compared, not how it
        // was cut up.
        cli::DiffJsonEvents document([&written](std::string_view text) { written += text; });
        document.report(begin);
        for (const Event& event : c.events) document.report(event);
        document.report(counts);
        // Compares text, not parsed JSON, so a changed key order, indent or comma fails too.
        EXPECT_EQ(written, wholeDocument(begin, c, counts));
    }
}

TEST(DiffJson, AnEntryIsWrittenWhenItComes) {
    std::string written;
    cli::DiffJsonEvents document([&written](std::string_view text) { written += text; });
    document.report(DiffBeginEvent{"old.bin", "new.bin", 1, 2});
    document.report(EntryDiffersEvent{DiffChange::Added, 1, "0001.dat", 0, 6});
    // Looked for before any DiffSummaryEvent, so a writer that held its entries back until the end
    // would fail here.
    EXPECT_NE(written.find("\"entry\": 1,"), std::string::npos) << written;
    // Taken after the entry is out, so an unchanged size shows that the fault alone wrote nothing
    // yet.
    const std::size_t before = written.size();
    document.report(DiffFaultEvent{DiffSide::New, "new.bin", {}});
    EXPECT_EQ(written.size(), before);  // problems follow the entries in the document
}

}  // namespace
}  // namespace databin
