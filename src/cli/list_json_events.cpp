// The listing as one JSON document, each part serialised by nlohmann-json and written as it goes.
#include "cli/list_json_events.h"

#include <nlohmann/json.hpp>

#include "databin/base/printable.h"
#include "databin/format/entry_problem.h"
#include "databin/read/json_parts.h"
#include "render/event_lines.h"

namespace cli {
namespace {

using databin::nestedJson;
using databin::printableAscii;

// Turns the events of a listing into JSON text, piece by piece. report() sorts them by type: in
// the Everything scope the opening goes to begin(), an entry to entry() and the totals to end(),
// and they must come in that order because each piece continues the text before it. In the
// KindsOnly scope the summary alone makes the document. listingJson() runs the same class over a
// finished listing and collects the pieces in a string.
nlohmann::ordered_json kindsJson(std::span<const databin::KindCount> counts) {
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (const databin::KindCount& count : counts) {
        kinds.push_back(
            {{"kind", printableAscii(count.kind)}, {"entries", count.entries}, {"contentBytes", count.contentBytes}});
    }
    return kinds;
}

}  // namespace

void ListJsonEvents::report(const databin::Event& event) {
    const bool everything = scope_ == render::ListScope::Everything;
    if (const auto* begun = std::get_if<databin::ListBeginEvent>(&event)) {
        if (everything) begin(*begun);
    } else if (const auto* listed = std::get_if<databin::EntryListedEvent>(&event)) {
        if (everything) entry(*listed);
    } else if (const auto* summary = std::get_if<databin::ListSummaryEvent>(&event)) {
        if (everything) {
            end(*summary);
        } else {
            // No part of the document has been written before the summary in this scope, so it can
            // be dumped whole, plus the final newline that dump() leaves out.
            const nlohmann::ordered_json document = {{"kinds", kindsJson(summary->kinds)}};
            write_(document.dump(2) + "\n");
        }
    } else {
        write_(render::lineOf(event));
    }
}

// Each part is dumped by nlohmann-json with two-space indentation and indented by its depth in
// the document, so that the parts together read as the whole document dumped at once.
void ListJsonEvents::begin(const databin::ListBeginEvent& archive) {
    // ordered_json keeps the keys in the order written here, where plain json would sort them by
    // name.
    const nlohmann::ordered_json fields = {{"size", archive.archiveSize},
                                           {"tableBase", archive.tableBase},
                                           {"dataBase", archive.dataBase},
                                           {"fileCount", archive.fileCount}};
    // The outer braces are written by hand, since the object and its "entries" array stay open
    // until end() closes them.
    std::string text = "{\n  \"archive\": ";
    text += nestedJson(fields, 1);
    text += ",\n  \"entries\": [";
    write_(text);
}

void ListJsonEvents::entry(const databin::EntryListedEvent& listed) {
    // Made an array explicitly: a default-made value is null, and an entry without problems would
    // then show null instead of [].
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const databin::EntryProblem& problem : listed.problems) {
        problems.push_back(
            {{"fault", databin::faultKey(problem.fault)}, {"message", databin::describeProblem(problem)}});
    }
    // A name is raw bytes, and dump() throws on a string that is not valid UTF-8, hence
    // printableAscii().
    const nlohmann::ordered_json object = {
        {"entry", listed.entryNumber},         {"name", printableAscii(listed.name)},
        {"kind", printableAscii(listed.kind)}, {"size", listed.size},
        {"storedSize", listed.storedSize},     {"method", listed.compressed ? "zlib" : "stored"},
        {"dataPos", listed.dataPos},           {"recordPos", listed.recordPos},
        {"problems", std::move(problems)}};
    // The second argument is true for the first entry alone, so anyEntry_ may be set only after
    // this call.
    write_(databin::arrayItem(object, !anyEntry_));
    anyEntry_ = true;
}

void ListJsonEvents::end(const databin::ListSummaryEvent& totals) {
    const nlohmann::ordered_json summary = {{"entries", totals.entryCount},
                                            {"contentBytes", totals.contentBytes},
                                            {"archiveBytes", totals.archiveSize},
                                            {"unusedBytes", totals.unusedBytes},
                                            {"kinds", kindsJson(totals.kinds)}};
    // Closes the array begin() opened; after a listing without entries anyEntry_ is still false
    // and the argument says so.
    std::string text = databin::arrayEnd(!anyEntry_);
    text += ",\n  \"summary\": ";
    text += nestedJson(summary, 1);
    text += "\n}\n";
    write_(text);
}

std::string listingJson(const databin::Listing& listing, render::ListScope scope) {
    std::string text;
    ListJsonEvents document(scope, [&text](std::string_view piece) { text += piece; });
    databin::reportListing(listing, document);
    return text;
}

}  // namespace cli
