// The ngpcExtract command: the selected entries of an archive written into a folder under the
// names the unpack gives them.
#pragma once

#include <string>

#include "databin/read/entry_selection.h"
#include "databin/read/entry_walk.h"
#include "databin/store/archive_reading.h"

namespace databin {

// Writes the entries of the archive at `archivePath` that `selection` picks into `outDir`,
// created with its parents when missing. A damaged entry is reported as the unpack reports it
// and written as the unpack writes it. Ends with "Extracted N of M entries to OUTDIR" (N files
// written, M entries in the archive) unless the archive or the folder could not be had.
ReadOutcome extractEntries(const std::string& archivePath, const std::string& outDir, const EntrySelection& selection,
                           ProgressObserver* progress = nullptr, unsigned threadCount = 1);

}  // namespace databin
