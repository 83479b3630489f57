// Opening an archive for the reading commands (list, verify, extract), and how such a command
// ended.
#pragma once

#include <optional>
#include <string>

#include "databin/format/index.h"
#include "platform/file.h"

namespace databin {

enum class ReadOutcome {
    Sound,       // every entry read as its record says, every file written
    Damaged,     // an entry was damaged or an output file could not be written
    Unreadable,  // the archive could not be opened, or its offset table runs past its end
};

struct OpenArchive {
    platform::File file;
    DataBin dataBin;
};

// Rolls back an update of the archive at `archivePath` that was cut short (see
// settleUnfinishedUpdate), opens it and reads its index; creates nothing. On failure prints
// one error line ("ERROR!! Can't open the databin file PATH" with the path as typed, or the
// offset table's line) and returns nothing.
std::optional<OpenArchive> openArchive(const std::string& archivePath);

}  // namespace databin
