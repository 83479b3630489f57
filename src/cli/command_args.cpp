// Building CommandArgs from the process arguments.
#include "cli/command_args.h"

namespace cli {

CommandArgs makeCommandArgs(int argc, const char* const* argv) {
    CommandArgs args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace cli
