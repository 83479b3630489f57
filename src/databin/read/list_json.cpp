// The listing as one JSON document, each part serialised by nlohmann-json and written as it goes.
#include <nlohmann/json.hpp>

#include "databin/base/printable.h"
#include "databin/read/json_parts.h"
#include "databin/read/list.h"

namespace databin {

namespace {

nlohmann::ordered_json kindsJson(const std::vector<KindCount>& counts) {
    // Made an array explicitly, because a default value is null and an empty list of kinds would
    // then be written as null instead of [].
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (const KindCount& count : counts) {
        kinds.push_back(
            {{"kind", printableAscii(count.kind)}, {"entries", count.entries}, {"contentBytes", count.contentBytes}});
    }
    return kinds;
}

}  // namespace

// A document of its own with the kinds alone, dumped whole, so it needs none of the indenting that
// the writer's parts do.
std::string kindsDocument(const std::vector<KindCount>& kinds) {
    const nlohmann::ordered_json document = {{"kinds", kindsJson(kinds)}};
    return document.dump(2) + "\n";
}

std::string listingJson(const Listing& listing) {
    std::string text;
    // The writer appends to the local text through the reference it captured, so text is declared
    // first. The calls must run begin, each entry, then end, as each writes the punctuation that
    // joins it to the part before.
    ListingJsonWriter writer([&text](std::string_view piece) { text += piece; });
    writer.begin(listing.archiveSize, listing.header);
    for (const ListedEntry& listed : listing.entries) writer.entry(listed);
    writer.end(listing.entries.size(), listing.contentBytes, listing.archiveSize, listing.unusedBytes, listing.kinds);
    return text;
}

// Each part is dumped by nlohmann-json with two-space indentation and indented by its depth in
// the document, so that the parts together read as the whole document dumped at once.
void ListingJsonWriter::begin(std::uint64_t archiveSize, const DataBinHeader& header) {
    const nlohmann::ordered_json archive = {{"size", archiveSize},
                                            {"tableBase", header.tableBase},
                                            {"dataBase", header.dataBase},
                                            {"fileCount", header.fileCount}};
    // The outer braces and keys are written by hand. At depth 1 the archive's members stand at
    // four blanks and its closing brace at two.
    std::string text = "{\n  \"archive\": ";
    text += nestedJson(archive, 1);
    // The array stays open with no line end after the bracket: the first entry brings its own, and
    // an empty array closes as [] on the same line.
    text += ",\n  \"entries\": [";
    write_(text);
}

void ListingJsonWriter::entry(const ListedEntry& listed) {
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const EntryProblem& problem : listed.problems) {
        problems.push_back({{"fault", faultKey(problem.fault)}, {"message", describeProblem(problem)}});
    }
    // Name and kind can hold any bytes, so they are made printable ASCII before the dump, which
    // nestedJson() relies on. The ordered type keeps the keys in the order given here.
    const nlohmann::ordered_json object = {
        {"entry", listed.entryNumber},         {"name", printableAscii(listed.name)},
        {"kind", printableAscii(listed.kind)}, {"size", listed.size},
        {"storedSize", listed.storedSize},     {"method", listed.compressed ? "zlib" : "stored"},
        {"dataPos", listed.dataPos},           {"recordPos", listed.recordPos},
        {"problems", std::move(problems)}};
    // The comma goes before every entry but the first, since the writer can't know which one is
    // last.
    std::string text = anyEntry_ ? ",\n    " : "\n    ";
    text += nestedJson(object, 2);
    write_(text);
    anyEntry_ = true;
}

// Closes the entries, adds the summary and ends the document, so nothing may be written after it.
// The totals are the caller's; the writer counts nothing itself.
void ListingJsonWriter::end(std::uint64_t entryCount, std::uint64_t contentBytes, std::uint64_t archiveSize,
                            std::uint64_t unusedBytes, const std::vector<KindCount>& kinds) {
    const nlohmann::ordered_json summary = {{"entries", entryCount},
                                            {"contentBytes", contentBytes},
                                            {"archiveBytes", archiveSize},
                                            {"unusedBytes", unusedBytes},
                                            {"kinds", kindsJson(kinds)}};
    // Depends on whether entry() was called, not on entryCount.
    std::string text = anyEntry_ ? "\n  ]" : "]";
    text += ",\n  \"summary\": ";
    text += nestedJson(summary, 1);
    text += "\n}\n";
    write_(text);
}

}  // namespace databin
