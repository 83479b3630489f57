// The backup of a folder import: the content of every entry about to be replaced, written under
// the unpack's names into a folder of the user's, on the disk before the archive changes, so
// that a folder import of that folder puts the entries back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databin/base/events.h"
#include "databin/format/index.h"

namespace databin {

enum class BackupResult {
    Written,    // every file written and flushed, and the folder
    NameTaken,  // the folder holds a file of one of the names with other bytes: nothing was written
    Damaged,    // an entry's content cannot be read in full, so no backup could put it back as it
                // is: what was written is removed again
    Failed,     // the folder or a file could not be written: what was written is removed again
};

// The unpack's names of the entries `entryNumbers` of the archive, open as `archive`.
std::vector<std::string> backupNames(const std::vector<std::uint32_t>& entryNumbers, const DataBin& dataBin,
                                     const platform::File& archive);

// What writeBackup would do, reporting the same damaged entry and the same refusal (the dry run's backup):
// Written when it could write the backup. Reads every entry when `wholeOnly`.
BackupResult checkBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         bool wholeOnly, EventSink& events);

// Writes the content of each entry of `entryNumbers` (as the unpack writes it) into
// `backupDir`, created when missing, under `names` (backupNames()), then flushes every file and
// the folder. A file of one of the names there already that holds exactly the entry's content
// now (left by a run cut short before the archive changed) is kept; one that holds anything else
// stops it before anything is written (NameTaken), so that a second backup never replaces a first
// one's files. Entries are read in bounded pieces. With `wholeOnly`, an entry whose content cannot be read in full
// stops it: restored from the backup, it would be another entry, and its stored bytes, no longer named by any record,
// would go at the next compaction; without, its backup holds what can be read. Reports any failure as an event,
// saying that `archivePath` is unchanged.
BackupResult writeBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         const std::string& archivePath, bool wholeOnly, EventSink& events);

}  // namespace databin
