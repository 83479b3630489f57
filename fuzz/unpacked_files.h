// The unpack as the writing commands' fuzz targets use it to judge a rewritten archive: what it
// writes for an archive, kept in a folder of its own, and the files found there by entry.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "databin/format/index.h"

namespace fuzz_support {

// Unpacks `archivePath` on one thread as ngpcUnpack does, moves the "_outData" it wrote to
// `dir` (an empty one when it wrote none) and returns what it printed; `dataBin` is the index
// it loaded.
std::string unpackTo(const std::string& archivePath, const std::string& dir, databin::DataBin& dataBin);
std::string unpackTo(const std::string& archivePath, const std::string& dir);

// The paths of the regular files directly in `dir`, by name.
std::map<std::string, std::string> filesByName(const std::string& dir);

// The paths of the files an unpack wrote to `dir`, by the entry number their names start with.
std::map<std::uint64_t, std::string> filesByEntry(const std::string& dir);

// True when both files hold the same bytes.
bool sameBytes(const std::string& pathA, const std::string& pathB);

}  // namespace fuzz_support
