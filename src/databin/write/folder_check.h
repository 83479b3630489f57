// Whether a folder's files were named for the archive they go into: a file whose name calls its
// entry a model, a companion or neither, where the archive's entry is something else, comes
// from another archive (an old unpack left in the working folder, a mod for another version).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databin/base/events.h"
#include "databin/format/index.h"

namespace databin {

struct FolderFile {
    std::uint32_t entryNumber = 0;
    std::string name;
};

// True when every file's name says of its entry what the archive at `archivePath` (open as
// `archive`) holds there: a .TMC name a model, a .TMCL name the companion after one, any other
// name neither. A model's name may differ, since a mod may rename its model. Otherwise reports a
// FolderMismatchEvent naming the first file that does not fit and the archive's name for its entry.
bool folderFitsArchive(const std::vector<FolderFile>& files, const DataBin& dataBin, const platform::File& archive,
                       const std::string& archivePath, EventSink& events);

}  // namespace databin
