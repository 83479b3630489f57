// The argument words after the program name, each an 8-bit string copied byte for byte (on
// Windows, the wide command line's words in UTF-8).
#pragma once

#include <string>
#include <vector>

namespace cli {

using CommandArgs = std::vector<std::string>;

// Words 1 .. argc-1 of the process arguments, in order; word 0 (the program) is left out.
// Windows reads them from the wide command line instead of `argv` (platform/process.h).
CommandArgs makeCommandArgs(int argc, const char* const* argv);

}  // namespace cli
