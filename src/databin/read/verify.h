// The ngpcVerify command: every entry of an archive read and decoded, nothing written.
#pragma once

#include <string>

#include "databin/base/events.h"
#include "databin/read/entry_walk.h"
#include "databin/store/archive_reading.h"

namespace databin {

// Decodes every entry of the archive at `archivePath`, reports to `events` a fault for each
// damaged entry (its record's, then its content's), and ends with a VerifySummaryEvent.
// `threadCount` threads read and decode (see walkEntries).
ReadOutcome verifyArchive(const std::string& archivePath, EventSink& events, ProgressObserver* progress = nullptr,
                          unsigned threadCount = 1);

}  // namespace databin
