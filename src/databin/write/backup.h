// The backup of a folder import: the content of every entry about to be replaced, written under
// the unpack's names into a folder of the user's, on the disk before the archive changes, so
// that a folder import of that folder puts the entries back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databin/format/index.h"

namespace databin {

enum class BackupResult {
    Written,    // every file written and flushed, and the folder
    NameTaken,  // the folder holds a file of one of the names with other bytes: nothing was written
    Failed,     // the folder or a file could not be written: what was written is removed again
};

// The unpack's names of the entries `entryNumbers` of the archive, open as `archive`.
std::vector<std::string> backupNames(const std::vector<std::uint32_t>& entryNumbers, const DataBin& dataBin,
                                     const platform::File& archive);

// Whether the backup of entries `entryNumbers` may go into `backupDir` under `names`: for each
// name, whether a file of that name is there already holding exactly the entry's content now
// (left by a run cut short before the archive changed: it is kept). When a file of one of the
// names holds anything else, prints the error line naming the first one and returns nothing, so
// that a second backup never replaces a first one's files.
std::optional<std::vector<bool>> backupNamesFree(const std::string& backupDir,
                                                 const std::vector<std::uint32_t>& entryNumbers,
                                                 const std::vector<std::string>& names, const DataBin& dataBin,
                                                 const platform::File& archive);

// Writes the content of each entry of `entryNumbers` (as the unpack writes it) into
// `backupDir`, created when missing, under `names` (backupNames()), keeping the files that hold
// it already (backupNamesFree), then flushes every file and the folder. Entries are read in
// bounded pieces. Prints an error line on any failure, saying that `archivePath` is unchanged.
BackupResult writeBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         const std::string& archivePath);

}  // namespace databin
