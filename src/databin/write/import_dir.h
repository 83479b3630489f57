// The folder import: every file of a folder named as the unpack names entries goes back into
// its entry, all in one update of the archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "databin/base/events.h"
#include "databin/base/progress.h"

namespace databin {

enum class ImportDirResult {
    Done,        // every changed file replaced its entry, or nothing needed replacing
    FileFailed,  // a file could not be read, or the archive could not be written: it is unchanged
    Refused,     // the archive cannot be read, or the folder's files are not one per entry: unchanged
    Cancelled,   // the progress observer asked to stop: the archive reads exactly as before
};

// Puts the files of `dir` (not its subfolders) back into `archivePath`: a file whose bytes are
// its entry's content already is left alone; every other one is compressed as ngpcImport does
// (on `threadCount` threads) and written, in entry order, over its entry's old bytes when those
// end the archive, else after the archive's end so far. All in one update: on any failure the
// archive reads exactly as before. Reports an event per skipped file as it is met; once all is
// written, one per matched file in entry order (replaced or unchanged) and the summary; or an
// error event.
ImportDirResult importDir(const std::string& dir, const std::string& archivePath, EventSink& events,
                          unsigned threadCount);

struct ImportDirOptions {
    unsigned threadCount = 1;
    // Reads, compares and compresses every file as a real run does and reports the same events,
    // marked as a dry run's ("Would replace" for "Replaced"), but changes nothing and writes no
    // backup.
    bool dryRun = false;
    // When not empty: the current content of every entry about to be replaced is written there
    // under the unpack's names, and flushed, before the archive changes (see writeBackup).
    std::string backupDir;
    // Puts back files whose names the archive contradicts (see folderFitsArchive) all the same,
    // and backs up an entry that cannot be read in full as far as it can be read (see writeBackup).
    bool force = false;
    // Files compared, then files compressed and written. It is asked after each file whether to
    // stop; when it asks, what was written is rolled back and a CancelledEvent ("Cancelled;
    // ARCHIVE is unchanged.") is reported instead of the summary.
    ProgressObserver* progress = nullptr;
    // When given (and not a dry run), it is shown the names of the changed files (in entry order,
    // at least one) before anything is written or backed up, while the archive is held; if it
    // returns false, nothing is written or reported further, and the result is Done.
    std::function<bool(const std::vector<std::string>& changed)> confirm;
};

// importDir with options.
ImportDirResult importDir(const std::string& dir, const std::string& archivePath, EventSink& events,
                          const ImportDirOptions& given);

}  // namespace databin
