// A fresh temporary directory that is the working directory while the object lives:
// the tool writes "_outData/" relative to it.
#pragma once

#include <map>
#include <string>

#include "archive_builder/archive_builder.h"

namespace test_support {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previousDir_;
};

// Every regular file below `dir`, by path relative to it, with its bytes.
std::map<std::string, archive_builder::Bytes> readTree(const std::string& dir);

}  // namespace test_support
