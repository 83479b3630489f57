// Archives whose entries' stored bytes lie at chosen positions, with unused bytes between them:
// what the compaction starts from.
#pragma once

#include <cstdint>
#include <vector>

#include "archive_builder/archive_builder.h"

namespace test_support {

struct LaidOutArchive {
    archive_builder::Bytes bytes;
    std::vector<std::uint64_t> recordPos;
    std::uint64_t indexEnd = 0;  // where the header, the table and the records end
};

// Header, table and records first, as ArchiveBuilder writes them (with these bases); then each
// entry's stored bytes at `dataPos[i]`, which must lie at or after the records. Bytes no entry
// covers hold 0xDD; entries may share or overlap their stored bytes when these agree.
LaidOutArchive layOut(const std::vector<archive_builder::Entry>& entries, const std::vector<std::uint64_t>& dataPos,
                      std::uint32_t tableBase = 0x10, std::uint32_t dataBase = 0x100);

// The little-endian u32 or u64 at `pos` of `archive`, to read record fields back.
std::uint32_t readU32At(const archive_builder::Bytes& archive, std::uint64_t pos);
std::uint64_t readU64At(const archive_builder::Bytes& archive, std::uint64_t pos);

}  // namespace test_support
