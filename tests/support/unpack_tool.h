// Running the real binary's unpack and collecting the tree it writes, for the tests that compare
// an archive's entries before and after a command.
#pragma once

#include <map>
#include <string>

#include "archive_builder/archive_builder.h"

namespace test_support {

using Tree = std::map<std::string, archive_builder::Bytes>;

struct Unpacked {
    std::string output;  // standard output, byte for byte
    Tree tree;           // every file below "_outData/", by path relative to it; empty when there is none
};

// Runs "ngpcUnpack ARCHIVE" in the current directory, expects it to exit with 0, and collects
// "_outData/". What an earlier run left there is not removed first.
Unpacked unpackWithTool(const std::string& archive);

}  // namespace test_support
