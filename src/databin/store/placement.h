// Where an update puts an entry's new stored bytes: over its old ones when they end the archive
// and nothing else lies among them, else after the archive's end.
#pragma once

#include <cstdint>

#include "databin/format/index.h"

namespace databin {

// The rule by positions alone: over the old bytes (at `start`) when they run to the end of the
// archive or beyond, else appended at `archiveSize`; also appended when the old bytes lie wholly
// past the end, so that no hole opens before the new ones. 64-bit arithmetic, wrapping.
std::uint64_t chooseWritePos(std::uint64_t start, std::uint32_t storedSize, std::uint64_t archiveSize);

// Where the new bytes of entry `destFileId` of the loaded index go: chooseWritePos, but appended
// at the end all the same when anything else the archive keeps lies between that position and
// the end: the header, the offset table, a record (the entry's own included, which is rewritten
// after the bytes), or bytes that another entry's record also uses. Writing there would damage
// them.
std::uint64_t placementFor(const DataBin& dataBin, std::uint32_t destFileId);

}  // namespace databin
