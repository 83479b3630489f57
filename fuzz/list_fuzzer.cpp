// Fuzz target: listing arbitrary archive bytes, as text and as JSON. Beyond not crashing, the
// listing must agree with the index (one row per entry, the sizes summed), its unused bytes
// must fit in the file, the JSON must parse back to the same values, and every problem the
// list sees must be the one a full read of that entry reports; read on two threads, it must be
// the same listing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/console_events.h"
#include "cli/list_json_events.h"
#include "databin/base/printable.h"
#include "databin/format/entry_reader.h"
#include "databin/read/list.h"
#include "fuzz_support.h"
#include "render/list_text.h"

namespace {

using fuzz_support::fail;

void checkJson(const databin::Listing& listing) {
    const nlohmann::json doc = nlohmann::json::parse(cli::listingJson(listing));  // throws, and so aborts, on bad JSON
    if (doc["summary"]["entries"] != listing.entries.size() || doc["entries"].size() != listing.entries.size()) {
        fail("JSON entry count");
    }
    if (doc["summary"]["unusedBytes"] != listing.unusedBytes ||
        doc["summary"]["contentBytes"] != listing.contentBytes || doc["archive"]["size"] != listing.archiveSize ||
        doc["archive"]["fileCount"] != listing.header.fileCount) {
        fail("JSON summary differs");
    }
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const databin::ListedEntry& listed = listing.entries[i];
        const nlohmann::json& entry = doc["entries"][i];
        if (entry["name"] != databin::printableAscii(listed.name) || entry["size"] != listed.size ||
            entry["storedSize"] != listed.storedSize || entry["dataPos"] != listed.dataPos ||
            entry["problems"].size() != listed.problems.size()) {
            fail("JSON entry " + std::to_string(i) + " differs");
        }
    }
}

void checkListing(const databin::OpenArchive& archive, const databin::Listing& listing) {
    const databin::DataBin& dataBin = archive.dataBin;
    if (listing.entries.size() != dataBin.entries.size()) fail("not one row per entry");
    std::uint64_t contentBytes = 0;
    databin::EntryReader reader(dataBin, archive.file);
    for (std::uint32_t i = 0; i < listing.entries.size(); ++i) {
        const databin::ListedEntry& listed = listing.entries[i];
        if (listed.entryNumber != i || listed.size != dataBin.entries[i].size)
            fail("row " + std::to_string(i) + " wrong");
        contentBytes += listed.size;
        for (const databin::EntryProblem& problem : listed.problems) {
            if (problem.fault == databin::EntryFault::RecordPastEnd) continue;
            if (reader.read(i).problem != problem)
                fail("entry " + std::to_string(i) + ": the list saw what a read does not");
        }
    }
    if (contentBytes != listing.contentBytes) fail("content bytes do not add up");
    const std::uint64_t headerBytes = std::min<std::uint64_t>(listing.archiveSize, databin::kHeaderSize);
    if (listing.unusedBytes > listing.archiveSize - headerBytes) fail("more unused bytes than the file has");
    const std::string text = render::listingText(listing);
    if (text.empty() || text.back() != '\n') fail("text listing not ended by a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::emptyWorkDir();
    fuzz_support::writeFileOrDie("archive.bin", data, size);
    cli::ConsoleEvents events;
    const std::optional<databin::OpenArchive> archive = databin::openArchive("archive.bin", events);
    (void)fuzz_support::takeStdout();
    if (!archive) return 0;
    const databin::Listing listing = databin::makeListing(*archive);
    checkListing(*archive, listing);
    checkJson(listing);
    const databin::Listing onThreads = databin::makeListing(*archive, 2);
    if (render::listingText(onThreads) != render::listingText(listing) ||
        cli::listingJson(onThreads) != cli::listingJson(listing)) {
        fail("the listing on two threads differs from the listing on one");
    }
    for (const fuzz_support::TreeItem& item : fuzz_support::listWorkDir()) {
        if (item.path != "archive.bin") fail("the list wrote " + item.path);
    }
    return 0;
}
