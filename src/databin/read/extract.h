// The ngpcExtract command: the selected entries of an archive written into a folder under the
// names the unpack gives them.
#pragma once

#include <string>

#include "databin/base/events.h"
#include "databin/read/entry_selection.h"
#include "databin/read/entry_walk.h"
#include "databin/store/archive_reading.h"

namespace databin {

// How extracted files are named.
enum class ExtractNaming {
    AsUnpacked,  // exactly as the unpack names them
    ByKind,      // NNNN.EXT for an entry whose kind has an extension ("0123.dds"); the rest as unpacked
};

// Writes the entries of the archive at `archivePath` that `selection` picks into `outDir`,
// created with its parents when missing. A damaged entry is reported to `events` as the unpack
// reports it and written as the unpack writes it. Ends with an ExtractSummaryEvent (files
// written, entries in the archive) unless the archive or the folder could not be had. When
// selectors pick no entry at all, `outDir` is not created and the summary says so: Damaged.
ReadOutcome extractEntries(const std::string& archivePath, const std::string& outDir, const EntrySelection& selection,
                           EventSink& events, ProgressObserver* progress = nullptr, unsigned threadCount = 1,
                           ExtractNaming naming = ExtractNaming::AsUnpacked);

}  // namespace databin
