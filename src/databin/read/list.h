// The ngpcList command: what an archive holds, entry by entry, read from the records and the
// first bytes of each entry only, reported as events (render/list_text.h words them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databin/format/entry_problem.h"
#include "databin/store/archive_reading.h"

namespace databin {

struct ListedEntry {
    std::uint32_t entryNumber = 0;
    std::string name;  // the unpack's output name without its folder, as bytes
    std::string kind;  // what the first bytes tell (entryKind())
    std::uint32_t size = 0;
    std::uint32_t storedSize = 0;
    bool compressed = false;
    std::uint64_t dataPos = 0;
    std::uint32_t recordPos = 0;
    std::vector<EntryProblem> problems;  // record, stored range, start of the stream: what a list sees
};

struct Listing {
    std::uint64_t archiveSize = 0;
    DataBinHeader header;
    std::vector<ListedEntry> entries;
    std::uint64_t contentBytes = 0;  // the sum of every entry's size
    std::uint64_t unusedBytes = 0;   // see unusedBytes()
    std::vector<KindCount> kinds;    // most entries first, then by kind
};

// The listing of an open archive, its entries' first bytes read on `threadCount` threads.
Listing makeListing(const OpenArchive& archive, unsigned threadCount = 1);

// The events of listing the archive of `listing`, as listArchive() reports them.
void reportListing(const Listing& listing, EventSink& events);

// Lists the archive at `archivePath`: a ListBeginEvent, an EntryListedEvent for each entry in
// order, then a ListSummaryEvent; the entries' first bytes read on `threadCount` threads.
ReadOutcome listArchive(const std::string& archivePath, EventSink& events, unsigned threadCount = 1);

}  // namespace databin
