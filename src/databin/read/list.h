// The ngpcList command: what an archive holds, entry by entry, as aligned text or as JSON,
// read from the records and the first bytes of each entry only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// How many entries are of one kind, and their content bytes.
struct KindCount {
    std::string kind;
    std::uint64_t entries = 0;
    std::uint64_t contentBytes = 0;
};

struct Listing {
    std::uint64_t archiveSize = 0;
    DataBinHeader header;
    std::vector<ListedEntry> entries;
    std::uint64_t contentBytes = 0;  // the sum of every entry's size
    std::uint64_t unusedBytes = 0;   // see unusedBytes()
    std::vector<KindCount> kinds;    // most entries first, then by kind
};

enum class ListFormat { Text, Json };
// The whole listing, or only its count of entries per kind.
enum class ListScope { Everything, KindsOnly };

// The listing of an open archive, its entries' first bytes read on `threadCount` threads.
Listing makeListing(const OpenArchive& archive, unsigned threadCount = 1);

// One header line, one line per entry (followed by its error lines, as the unpack words them),
// the summary line "N entries, C content bytes, A archive bytes, U unused bytes" and the kinds
// table of entries and content bytes per kind. Names and kinds have their control bytes escaped
// (printable()).
std::string listingText(const Listing& listing);

// One JSON document: {"archive": {...header fields}, "entries": [...], "summary": {..., "kinds":
// [...]}}. Names and kinds are in the printableAscii() form.
std::string listingJson(const Listing& listing);

// The JSON document of the kinds alone: {"kinds": [...]}.
std::string kindsDocument(const std::vector<KindCount>& kinds);

// The JSON document of listingJson(), written as it goes: the archive's fields, then each entry
// as it is handed over, then the summary. Text is handed to `write` in pieces, byte for byte
// what listingJson() returns; nothing is kept of an entry once it is written.
class ListingJsonWriter {
public:
    explicit ListingJsonWriter(std::function<void(std::string_view text)> write) : write_(std::move(write)) {}
    void begin(std::uint64_t archiveSize, const DataBinHeader& header);
    void entry(const ListedEntry& listed);
    void end(std::uint64_t entryCount, std::uint64_t contentBytes, std::uint64_t archiveSize, std::uint64_t unusedBytes,
             const std::vector<KindCount>& kinds);

private:
    std::function<void(std::string_view text)> write_;
    bool anyEntry_ = false;
};

// Lists the archive at `archivePath` on standard output, its entries' first bytes read on
// `threadCount` threads. KindsOnly prints the error lines of the damaged entries and the kinds
// table (or the JSON of the kinds alone).
ReadOutcome listArchive(const std::string& archivePath, ListFormat format, EventSink& events,
                        ListScope scope = ListScope::Everything, unsigned threadCount = 1);

}  // namespace databin
