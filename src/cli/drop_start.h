// A start from the file manager: files dropped onto the program (or a double-click), in a console
// window made for this run alone, which the user reads before closing it.
#pragma once

#include <cstdio>

#include "cli/command_args.h"

namespace cli {

// Does what the dropped `paths` ask for: an archive is unpacked into ARCHIVE_unpacked beside it,
// or into "ARCHIVE_unpacked (2)", "(3)"... when that folder is there already; such a folder, or
// an archive and a folder together, are put back into the archive after the
// changes are shown and `answers` says yes; anything else gets one line on what is accepted;
// nothing gets a short help. Ends with "Press Enter to close this window." and waits for a line
// of `answers`. Returns the exit status.
int runDropped(const CommandArgs& paths, std::FILE* answers);

}  // namespace cli
