// The import: one entry of an archive replaced, in place on disk, by a new file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "databin/format/index.h"

namespace databin {

// Where the new bytes go: over the old ones (at `start`) when the old bytes run to the end of
// the archive or beyond, else appended at `archiveSize`; also appended when the old bytes lie
// wholly past the end, so that no hole opens before the new ones. 64-bit arithmetic, wrapping.
std::uint64_t chooseWritePos(std::uint64_t start, std::uint32_t storedSize, std::uint64_t archiveSize);

// Writes all `length` bytes of `buffer` at `pos`; false when there is no handle or buffer, or
// when any byte is not written.
bool writeAt(platform::File* archive, const std::uint8_t* buffer, std::size_t length, std::uint64_t pos);

// Locks `archivePath`, settles an unfinished update of it, loads its index into the empty
// `dataBin`, compresses `newFilePath` and makes it the content of entry `destFileId` on the
// archive's update path (archive_update.h): over the entry's old bytes when they end the archive,
// else appended. Prints every outcome: an error line, or "Info: dat size" and a result banner;
// an entry whose record runs past the end of the file is refused with loadIndex's error line.
// On any failure the archive reads exactly as before.
bool importEntry(DataBin& dataBin, const std::string& newFilePath, const std::string& archivePath,
                 std::uint32_t destFileId);

}  // namespace databin
