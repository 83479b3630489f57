// The command adapters: each turns its argument words into typed values, calls the library and
// picks the exit status. Word 0 is the command word.
#pragma once

#include "cli/command_args.h"
#include "cli/exit_status.h"

namespace cli {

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
