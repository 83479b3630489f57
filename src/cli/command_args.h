// The argument words after the program name, each an 8-bit string copied byte for byte.
#pragma once

#include <string>
#include <vector>

namespace cli {

using CommandArgs = std::vector<std::string>;

// Words 1 .. argc-1 of the process arguments, in order; word 0 (the program) is left out.
CommandArgs makeCommandArgs(int argc, const char* const* argv);

}  // namespace cli
