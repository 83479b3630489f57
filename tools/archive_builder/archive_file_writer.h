// Writes a databin archive straight to a file, one entry at a time, for archives too large to
// build in memory: header, offset table and records first, then each entry's stored bytes in
// entry order. Bases are zero, so every dataOffset is the absolute data position.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.h"

namespace archive_builder {

class ArchiveFileWriter {
public:
    // Starts an archive of exactly `entryCount` entries at `path`, replacing any file there.
    ArchiveFileWriter(const std::string& path, std::uint32_t entryCount);

    // Appends the entry's stored bytes and returns where they start in the file.
    std::uint64_t add(const Entry& entry);
    // Writes the header, the table and the records; true when every write succeeded and
    // exactly `entryCount` entries were added.
    bool finish();

private:
    std::ofstream file_;
    std::uint32_t entryCount_;
    std::uint64_t dataEnd_;
    std::vector<std::uint8_t> records_;  // 32 bytes per entry added
};

}  // namespace archive_builder
