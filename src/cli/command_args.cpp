// Building CommandArgs from the process arguments.
#include "cli/command_args.h"

#include "platform/process.h"

namespace cli {

CommandArgs makeCommandArgs(int argc, const char* const* argv) { return platform::argumentWords(argc, argv); }

}  // namespace cli
