// The ngpcUnpack command: every entry of an archive written out as a file under "_outData/".
#pragma once

#include <cstdint>
#include <string>

#include "databin/base/events.h"
#include "databin/store/archive_reading.h"

namespace databin {

// Opens the archive at `archivePath` as every reading command does (openForReading), silently
// when it cannot be opened, reports every record that runs past the end of the file, makes sure
// kOutputDir exists and writes every entry under it, reading and decoding on `threadCount`
// threads; the entries' faults and the output's failures go to `events`. Returns what the pass
// of unpackAll returns, or false when the archive could not be opened.
bool unpackArchive(const std::string& archivePath, EventSink& events, unsigned threadCount);

// The line the unpack prints once `entriesWritten` entries are written and more are to come:
// "---Unpacked DataFile Count: N\n" for every hundred, and nothing for any other count.
std::string unpackProgressLine(std::uint64_t entriesWritten);

// The pass of loadIndex that writes every entry in table order under `outputDir`, reporting to
// `events` the count before every hundredth entry. It returns false, silently, when the index
// has no entries, and reports OutputFolderFailedEvent and returns false when the output
// directory is missing.
IndexPass unpackAll(EventSink& events);

}  // namespace databin
