// The ngpcFind command: the decoded content of an archive's entries searched for needles, with
// the entries that hold one reported by number, name, kind, match count and first match.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/format/entry_problem.h"
#include "databin/read/entry_selection.h"
#include "databin/read/entry_walk.h"
#include "databin/store/archive_reading.h"

namespace databin {

struct FindRequest {
    std::vector<std::string> needles;  // bytes; none of them empty
    bool ignoreCase = false;           // ASCII letters match either case
};

// An entry that holds a needle.
struct FoundEntry {
    std::uint32_t entryNumber = 0;
    std::string name;  // the unpack's output name, without its folder
    std::string kind;  // entryKind()
    std::uint64_t matchCount = 0;
    std::uint64_t firstMatch = 0;  // the offset of the first match in the content
};

struct FindTotals {
    std::uint64_t entriesSearched = 0;
    std::uint64_t entriesMatched = 0;
    std::uint64_t bytesSearched = 0;
    std::uint64_t entriesDamaged = 0;
};

// What the search meets, in entry order: the problems of each damaged entry (the bytes that
// could be had are searched all the same), then the entry when it holds a needle.
struct FindReport {
    std::function<void(const EntryProblem&)> problem;
    std::function<void(const FoundEntry&)> found;
};

// Searches the entries of `dataBin` that `selection` picks, decoding on `threadCount` threads
// through the entry walk, and returns the totals. Prints nothing.
FindTotals findInEntries(const DataBin& dataBin, const platform::File& archive, const EntrySelection& selection,
                         const FindRequest& request, const FindReport& report, ProgressObserver* progress = nullptr,
                         unsigned threadCount = 1);

enum class FindOutcome { Matched, NothingMatched, Unreadable };

// Searches the archive at `archivePath` and reports to `events`, in order: the search's beginning,
// each damaged entry's faults (as ngpcVerify words them) and each entry that holds a needle, in
// entry order, then the closing count.
FindOutcome findInArchive(const std::string& archivePath, const EntrySelection& selection, const FindRequest& request,
                          EventSink& events, ProgressObserver* progress = nullptr, unsigned threadCount = 1);

}  // namespace databin
