// The archive the import tests start from, and what it must look like after an import,
// worked out from the layout alone (without the tool's code).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"

namespace test_support {

struct ImportArchive {
    static constexpr std::uint32_t kTableBase = 0x20;
    static constexpr std::uint32_t kDataBase = 0x1000;  // larger than any position: dataOffset wraps
    static constexpr std::uint32_t kEntryCount = 4;
    static constexpr std::uint32_t kLastEntry = 3;  // its bytes end the file

    archive_builder::Bytes bytes;
    archive_builder::Placement placement;
    std::vector<archive_builder::Bytes> contents;  // entry i unpacks to contents[i]
};

// Four entries, records in reverse order, distinct tail bytes: entries 0 and 3 compressed
// (3 holding a few hundred bytes, so that both shorter and longer streams can replace it),
// entry 1 stored, entry 2 a model.
ImportArchive importArchive();

// `before` once entry `entryNumber` holds `stored` at `pos`, with `size` as its decoded length:
// the file ends right after the new bytes (a gap before them reads as zeros), and the record
// names them; every other byte, the record's tail bytes included, is as it was.
archive_builder::Bytes expectedAfterImport(const ImportArchive& before, std::uint32_t entryNumber, std::uint64_t pos,
                                           const archive_builder::Bytes& stored, std::uint32_t size);

// Content that compresses well, of about `length` bytes, different for each `seed`.
archive_builder::Bytes compressibleContent(std::uint64_t seed, std::size_t length);
// Bytes whose zlib stream is longer than they are.
archive_builder::Bytes incompressibleContent(std::uint64_t seed, std::size_t length);

}  // namespace test_support
