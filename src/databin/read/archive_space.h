// How much of an archive no part of it uses: the space later imports left behind.
#pragma once

#include <cstdint>

#include "databin/format/index.h"

namespace databin {

// The archive's length minus the bytes covered by the header, the offset table, the records and
// the entries' stored bytes (storedSize bytes at each data position), each range cut at the end
// of the file and bytes covered twice counted once.
std::uint64_t unusedBytes(const DataBin& dataBin);

}  // namespace databin
