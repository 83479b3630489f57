// The command adapters: each turns its argument words into typed values, calls the library and
// picks the exit status. Word 0 is the command word.
#pragma once

#include "cli/command_args.h"

namespace databin {
enum class ReadOutcome;
enum class ImportDirResult;
}  // namespace databin

namespace cli {

// Exit statuses of the commands beyond unpack and import, which always end with 0.
constexpr int kExitOk = 0;
constexpr int kExitDamaged = 1;  // an entry was damaged or a file could not be read or written; or
                                 // two archives differ
constexpr int kExitUsage = 2;    // the words were wrong, or the archive could not be read

// Sound: kExitOk; Damaged: kExitDamaged; Unreadable: kExitUsage.
int exitStatusFor(databin::ReadOutcome outcome);
// Done: kExitOk; FileFailed and Cancelled: kExitDamaged; Refused: kExitUsage.
int exitStatusFor(databin::ImportDirResult result);

int unpackCommand(const CommandArgs& args);
int listCommand(const CommandArgs& args);
int verifyCommand(const CommandArgs& args);
int extractCommand(const CommandArgs& args);
int importCommand(const CommandArgs& args);
int importDirCommand(const CommandArgs& args);
int helpCommand(const CommandArgs& args);
int versionCommand(const CommandArgs& args);
int compactCommand(const CommandArgs& args);
int findCommand(const CommandArgs& args);
int diffCommand(const CommandArgs& args);

}  // namespace cli
