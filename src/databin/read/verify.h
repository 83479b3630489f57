// The ngpcVerify command: every entry of an archive read and decoded, nothing written.
#pragma once

#include <string>

#include "databin/read/entry_walk.h"
#include "databin/store/archive_reading.h"

namespace databin {

// Decodes every entry of the archive at `archivePath`, prints the unpack's error lines for each
// damaged entry (its record's line, then its content's), and ends with
// "Checked N entries: D damaged, B bytes decoded".
// `threadCount` threads read and decode (see walkEntries).
ReadOutcome verifyArchive(const std::string& archivePath, ProgressObserver* progress = nullptr,
                          unsigned threadCount = 1);

}  // namespace databin
