// The archive index in memory (DataBin), loading it from a file, and the output directory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "databin/format/entry_problem.h"
#include "databin/format/layout.h"
#include "platform/file.h"

namespace databin {

// Every command writes below this directory of the current working directory.
inline const std::string kOutputDir = "_outData/";

struct DataBin {
    std::uint64_t archiveSize = 0;
    HeaderBytes headerBytes{};                   // as read; missing bytes stay zero
    std::vector<std::uint32_t> recordPositions;  // one per entry, in table order
    std::vector<DataBinEntry> entries;           // entry i was read at recordPositions[i]

    DataBinHeader header() const { return decodeHeader(headerBytes); }
    // Empties both lists and releases their storage.
    void clear();
};

// A pass runs over a loaded index while the archive is still open.
using IndexPass = std::function<bool(DataBin& dataBin, const platform::File& archive, const std::string& outputDir)>;

// Fills `dataBin` from the archive at `archivePath`, makes sure kOutputDir exists and runs
// `pass` if one is given. Returns false, silently, when the archive cannot be opened; prints
// an error line and returns false when its offset table runs past the end of the file;
// returns the pass's result otherwise. A record that lies past the end of the file keeps
// zeros for its missing bytes and is reported with an error line.
bool loadIndex(DataBin& dataBin, const std::string& archivePath, const IndexPass& pass = nullptr);

// Fills `dataBin` from the open `archive`: its size, header, offset table and records. Prints
// an error line and returns false when the offset table runs past the end of the file. Records
// that lie past the end of the file keep zeros for their missing bytes and are not reported
// here: see recordProblem().
bool readIndex(DataBin& dataBin, const platform::File& archive);

// The problem of entry `entryNumber`'s record, when it runs past the end of the file.
std::optional<EntryProblem> recordProblem(const DataBin& dataBin, std::uint32_t entryNumber);

// How many of the entry's stored bytes the file holds: storedSize, or fewer when they run past
// the end of the file.
inline std::uint64_t storedInFile(const DataBin& dataBin, const DataBinHeader& header, const DataBinEntry& entry) {
    const std::uint64_t dataPos = dataPosFor(header, entry);
    const std::uint64_t available = dataPos < dataBin.archiveSize ? dataBin.archiveSize - dataPos : 0;
    return std::min<std::uint64_t>(entry.storedSize, available);
}

// readIndex, then one error line for each record that runs past the end of the file, as
// loadIndex prints them: for the commands that write the archive, which read it once locked.
bool loadIndexFrom(DataBin& dataBin, const platform::File& archive);

// Creates every directory along `path` ("a/b/c/" gives a/, a/b/, a/b/c/), separators being the
// system's (platform::isPathSeparator). True when something exists at `path` afterwards.
bool makeDirs(const std::string& path);

}  // namespace databin
