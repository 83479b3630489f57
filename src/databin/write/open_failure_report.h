// The one place that reports a writing command's failure to open its archive for an update.
#pragma once

#include <string>

#include "databin/store/archive_reading.h"

namespace databin {

enum class WritingCommand { Import, ImportDir, Compact };

// What a failure to open makes of the command's result.
enum class OpenVerdict {
    Refused,      // the archive is not one the command can read
    WriteFailed,  // the archive could not be had for writing, or an unfinished update not undone
};

// Reports `command`'s event for `failure` of the archive at `archivePath` (nothing where the
// failure's own event is out already), and says what it makes of the result: an
// ArchiveUnopenableEvent for an archive it cannot read (the import's words, "ERROR!! Parse
// databin file Failed!!", name no file), an ArchiveNotWritableEvent for one it cannot write (the
// import's path as typed). The other commands follow that one with an ArchiveHeldElsewhereEvent
// when another program holding the archive open is why.
OpenVerdict reportOpenFailure(WritingCommand command, OpenFailure failure, const std::string& archivePath,
                              EventSink& events);

}  // namespace databin
