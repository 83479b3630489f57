// The ngpcDiff command: two archives compared entry by entry by decoded content, and on request
// the new content of every changed or added entry written into a folder: a mod.
#pragma once

#include <string>

#include "databin/base/events.h"
#include "databin/read/entry_walk.h"

namespace databin {

struct DiffOptions {
    std::string extractDir;  // empty: nothing is written
    bool force = false;      // write into an extractDir that holds files already
};

enum class DiffOutcome {
    Same,        // every entry holds the same content in both, none is damaged, every file written
    Different,   // an entry differs, or is damaged, or the mod folder could not be written whole
    Unreadable,  // an archive could not be opened, or its offset table runs past its end
};

// Compares entry i of the archive at `oldPath` with entry i of the one at `newPath`, for every
// i, by the content the unpack writes for it. Reports a DiffBeginEvent, then in entry order each
// damaged entry's problems (DiffFaultEvent) and each entry that differs (EntryDiffersEvent); then,
// when extracting, what the mod folder received (ModFolderEvent, after an OutputFileFailedEvent
// for a file not written), and last the counts (DiffSummaryEvent). Both archives are read and
// decoded on `threadCount` threads, within the entry walk's budget of bytes in flight.
// The mod folder is all or nothing: it must be a folder itself (not a link) and hold no file
// unless options.force (OutputFolderNotEmptyEvent, and nothing is compared); no file is written
// over either archive; and when a file cannot be written, nothing more is, and the files this
// run wrote are removed again.
DiffOutcome diffArchives(const std::string& oldPath, const std::string& newPath, const DiffOptions& options,
                         EventSink& events, ProgressObserver* progress = nullptr, unsigned threadCount = 1);

}  // namespace databin
