// The ngpcUnpack command: every entry of an archive written out as a file under "_outData/".
#pragma once

#include <string>

#include "databin/format/index.h"

namespace databin {

// The pass loadIndex runs: writes every entry in table order, printing a progress line every
// hundred entries. Returns false, silently, when the index has no entries; prints one error
// line and returns false when the output directory is missing.
bool unpackAll(DataBin& dataBin, const platform::File& archive, const std::string& outputDir);

// unpackAll with the entries read and decoded on `threadCount` threads: the same lines, in the
// same order, and the same files.
IndexPass unpackPass(unsigned threadCount);

}  // namespace databin
