// Writing one entry's content to its output file, replacing what an earlier run left there.
#pragma once

#include <cstdint>
#include <string>

#include "databin/format/byte_order.h"

namespace databin {

// Writes `content` as the whole of the file at `path`, creating or replacing it. True when the
// file was written and closed; never prints.
bool writeOutputFile(const std::string& path, ByteView content);

// Writes entry `entryNumber`'s output file, and on failure prints the error line with the path,
// its control bytes escaped. True when written.
bool writeEntryFile(std::uint32_t entryNumber, const std::string& path, ByteView content);

}  // namespace databin
