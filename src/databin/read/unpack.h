// The ngpcUnpack command: every entry of an archive written out as a file under "_outData/".
#pragma once

#include <cstdint>
#include <string>

#include "databin/store/archive_reading.h"

namespace databin {

// Opens the archive at `archivePath` as every reading command does (openForReading), silently
// when it cannot be opened, reports every record that runs past the end of the file, makes sure
// kOutputDir exists and writes every entry under it, reading and decoding on `threadCount`
// threads. Returns what unpackAll returns, or false when the archive could not be opened.
bool unpackArchive(const std::string& archivePath, unsigned threadCount);

// The line the unpack prints once `entriesWritten` entries are written and more are to come:
// "---Unpacked DataFile Count: N\n" for every hundred, and nothing for any other count.
std::string unpackProgressLine(std::uint64_t entriesWritten);

// Writes every entry in table order under `outputDir`, printing a progress line every hundred
// entries: the pass of loadIndex. Returns false, silently, when the index has no entries;
// prints one error line and returns false when the output directory is missing.
bool unpackAll(DataBin& dataBin, const platform::File& archive, const std::string& outputDir);

}  // namespace databin
