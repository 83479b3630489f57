// Runs the real databin binary in the current working directory and captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct ToolRun {
    int exitStatus = -1;     // -1 when the process did not exit normally
    std::string output;      // standard output, byte for byte
};

// Runs the tool with `args` (the program name is added). The binary is the one this test suite
// was built with, unless the environment names another in DATABIN_TEST_EXE.
ToolRun runTool(const std::vector<std::string>& args);

}  // namespace test_support
