// The list's aligned tables and lines, byte for byte as ngpcList prints them.
#include "render/list_text.h"

#include <cinttypes>
#include <cstdio>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "render/event_lines.h"

namespace render {
namespace {

// Makes the list's text from events. ListText::report() collects entries as table rows, or passes
// on only their error lines when just the kinds are wanted, and the summary event brings out what
// was held back. The table therefore appears only once that event arrives, after the entries.
// listingText() replays a finished listing through the same class and gathers the pieces into one
// string.
std::string numberText(std::uint64_t value) { return std::to_string(value); }

std::string hexText(std::uint64_t value) {
    // Large enough for any value: "0x", at most 16 digits and the terminating null take 19
    // characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

// True aligns a column to the right: the entry number and the two sizes. The order must match the
// header and the rows added below.
constexpr std::array<bool, 7> kEntryColumnsRight{true, false, false, true, true, false, false};

}  // namespace

std::string problemLines(const databin::EntryListedEvent& entry) {
    std::string text;
    for (const databin::EntryProblem& problem : entry.problems) {
        text += "ERROR!! Entry " + numberText(problem.entryNumber) + ": " + databin::describeProblem(problem) + "\n";
    }
    return text;
}

std::string summaryLines(const databin::ListSummaryEvent& summary) {
    return numberText(summary.entryCount) + " entries, " + numberText(summary.contentBytes) + " content bytes, " +
           numberText(summary.archiveSize) + " archive bytes, " + numberText(summary.unusedBytes) + " unused bytes\n" +
           kindsTable(summary.kinds);
}

std::string kindsTable(std::span<const databin::KindCount> kinds) {
    AlignedRows<3> rows({false, true, true});
    rows.add({"kind", "entries", "content bytes"});
    for (const databin::KindCount& count : kinds) {
        rows.add({databin::printable(count.kind), numberText(count.entries), numberText(count.contentBytes)});
    }
    return rows.text();
}

ListText::ListText(ListScope scope, std::function<void(std::string_view text)> write)
    : scope_(scope), write_(std::move(write)), table_(kEntryColumnsRight) {
    // The header is an ordinary row, so it must be added first, and its words count towards the
    // column widths.
    if (scope_ == ListScope::Everything) table_.add({"entry", "name", "kind", "size", "stored", "method", "data at"});
}

void ListText::report(const databin::Event& event) {
    if (const auto* entry = std::get_if<databin::EntryListedEvent>(&event)) {
        if (scope_ == ListScope::KindsOnly) {
            write_(problemLines(*entry));
            return;
        }
        // The error lines travel with the row, so they come out directly under it and do not widen
        // a column.
        table_.add({numberText(entry->entryNumber), databin::printable(entry->name), databin::printable(entry->kind),
                    numberText(entry->size), numberText(entry->storedSize), entry->compressed ? "zlib" : "stored",
                    hexText(entry->dataPos)},
                   problemLines(*entry));
    } else if (const auto* summary = std::get_if<databin::ListSummaryEvent>(&event)) {
        if (scope_ == ListScope::KindsOnly) {
            write_(kindsTable(summary->kinds));
            return;
        }
        table_.write(write_);
        write_(summaryLines(*summary));
    } else {
        // Written at once, so it comes ahead of table rows that are still held.
        write_(lineOf(event));
    }
}

std::string listingText(const databin::Listing& listing) {
    std::string text;
    ListText list(ListScope::Everything, [&text](std::string_view piece) { text += piece; });
    databin::reportListing(listing, list);
    return text;
}

}  // namespace render
