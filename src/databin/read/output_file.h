// Writing one entry's content to its output file, replacing what an earlier run left there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "databin/format/byte_order.h"
#include "platform/file.h"

namespace databin {

// An output file written in consecutive pieces (an entry read whole is one piece), created or
// replacing what an earlier run left at its path. Never prints.
class OutputFile {
public:
    // Creates the file at `path`, or takes over the one an earlier run left there. False when
    // neither can be done.
    bool open(const std::string& path);
    // Writes `piece` after the pieces before it. False on failure, and on every call after one.
    bool append(ByteView piece);
    // Gives the file the length of what was appended and closes it. True when every step,
    // open included, succeeded.
    bool finish();

private:
    std::optional<platform::File> file_;
    bool overwriting_ = false;  // an earlier file is written over: its old length must go
    bool failed_ = false;
    std::uint64_t length_ = 0;
};

// Prints the error line for entry `entryNumber`'s output file at `path`, its control bytes escaped.
void printOutputFileError(std::uint32_t entryNumber, const std::string& path);

}  // namespace databin
