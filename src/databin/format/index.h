// The archive index in memory (DataBin) and reading it from an open archive.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databin/base/events.h"
#include "databin/format/entry_problem.h"
#include "databin/format/layout.h"
#include "platform/file.h"

namespace databin {

struct DataBin {
    std::uint64_t archiveSize = 0;
    HeaderBytes headerBytes{};                   // as read; missing bytes stay zero
    std::vector<std::uint32_t> recordPositions;  // one per entry, in table order
    std::vector<DataBinEntry> entries;           // entry i was read at recordPositions[i]

    DataBinHeader header() const { return decodeHeader(headerBytes); }
    // Empties both lists and releases their storage.
    void clear();
};

// Fills `dataBin` from the open `archive`: its size, header, offset table and records. Reports
// an OffsetTablePastEndEvent and returns false when the offset table runs past the end of the file. Records
// that lie past the end of the file keep zeros for their missing bytes and are not reported
// here: see recordProblem().
bool readIndex(DataBin& dataBin, const platform::File& archive, EventSink& events);

// The problem of entry `entryNumber`'s record, when it runs past the end of the file.
std::optional<EntryProblem> recordProblem(const DataBin& dataBin, std::uint32_t entryNumber);

// How many of the entry's stored bytes the file holds: storedSize, or fewer when they run past
// the end of the file.
inline std::uint64_t storedInFile(const DataBin& dataBin, const DataBinHeader& header, const DataBinEntry& entry) {
    const std::uint64_t dataPos = dataPosFor(header, entry);
    const std::uint64_t available = dataPos < dataBin.archiveSize ? dataBin.archiveSize - dataPos : 0;
    return std::min<std::uint64_t>(entry.storedSize, available);
}

// One EntryFaultEvent for each record that runs past the end of the file, in table order.
void reportRecordProblems(const DataBin& dataBin, EventSink& events);

// readIndex, then reportRecordProblems: the index as the unpack and the commands that write the
// archive load it.
bool loadIndexFrom(DataBin& dataBin, const platform::File& archive, EventSink& events);

}  // namespace databin
