// The one place that words a writing command's failure to open its archive for an update.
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

// Prints `command`'s line for `failure` of the archive at `archivePath` (nothing where the
// failure's own line is out already), and says what it makes of the result. The import's words
// are the ones it has always printed: "ERROR!! Parse databin file Failed!!" for an archive it
// cannot read, "ERROR!! Open databin file PATH for writing failed." for one it cannot write. The
// other commands add a line after that one when another program holding the archive open is why.
OpenVerdict reportOpenFailure(WritingCommand command, OpenFailure failure, const std::string& archivePath);

}  // namespace databin
