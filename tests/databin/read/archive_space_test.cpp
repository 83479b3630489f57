/*
 * Builds small indexes in memory, without an archive file, and checks how many archive bytes
 * neither the header, the table, the records nor the entries' data cover. Ranges that overlap
 * count once, and ranges past the end are cut at the archive's size.
 */
#include "databin/read/archive_space.h"

#include <gtest/gtest.h>

#include "databin/format/byte_order.h"

namespace databin {
namespace {

// An index of `fileCount` entries in an archive of `archiveSize` bytes, with the given records.
DataBin indexOf(std::uint64_t archiveSize, std::vector<std::uint32_t> recordPositions,
                std::vector<DataBinEntry> entries, std::uint32_t dataBase = 0) {
    // recordPositions and entries run in parallel, one of each per entry. The file count goes into
    // the raw header bytes and comes from entries, so the table's length follows it.
    DataBin dataBin;
    dataBin.archiveSize = archiveSize;
    writeU32le(std::span<std::uint8_t>(dataBin.headerBytes).subspan<kDataBaseField, 4>(), dataBase);
    writeU32le(std::span<std::uint8_t>(dataBin.headerBytes).subspan<kFileCountField, 4>(),
               static_cast<std::uint32_t>(entries.size()));
    dataBin.recordPositions = std::move(recordPositions);
    dataBin.entries = std::move(entries);
    return dataBin;
}

DataBinEntry at(std::uint64_t dataOffset, std::uint32_t storedSize) {
    DataBinEntry entry;
    entry.dataOffset = dataOffset;
    entry.storedSize = storedSize;
    // Size equals storedSize, so the cases vary only where the stored bytes lie.
    entry.size = storedSize;
    return entry;
}

TEST(UnusedBytes, ArchiveLengthMinusTheUnionOfWhatTheIndexCovers) {
    struct Case {
        const char* what;
        DataBin dataBin;
        std::uint64_t unused;
    };
    // Header 0x00-0x30; with two entries the table ends at 0x38, records at 0x38 and 0x58 end at 0x78.
    const Case cases[] = {
        {"empty file", indexOf(0, {}, {}), 0},
        {"header cut short", indexOf(20, {}, {}), 0},
        {"header and a tail", indexOf(0x40, {}, {}), 0x10},
        {"packed", indexOf(0x90, {0x38, 0x58}, {at(0x78, 0x10), at(0x88, 0x08)}), 0},
        {"a gap and a tail", indexOf(0xA0, {0x38, 0x58}, {at(0x80, 0x08), at(0x88, 0x08)}), 0x08 + 0x10},
        {"shared and overlapping data counted once", indexOf(0x90, {0x38, 0x58}, {at(0x78, 0x18), at(0x80, 0x08)}), 0},
        {"data inside the records", indexOf(0x80, {0x38, 0x58}, {at(0x40, 0x08), at(0x78, 0x08)}), 0},
        {"data and record past the end cut at it", indexOf(0x80, {0x38, 0x70}, {at(0x7C, 0x100), at(0x1000, 4)}), 0x18},
        {"dataBase moves the data", indexOf(0x90, {0x38, 0x58}, {at(0x00, 0x10), at(0x10, 0x08)}, 0x78), 0},
        {"records shared by two entries", indexOf(0x70, {0x38, 0x38}, {at(0x58, 0x10), at(0x58, 0x10)}), 0x08},
    };
    // In "a gap and a tail" the records end at 0x78 and the data covers 0x80 to 0x90 of 0xA0
    // bytes, leaving 0x08 + 0x10. In the case past the end, the second record is cut to 0x70-0x80,
    // so only 0x58 to 0x70 is free, which is 0x18.
    for (const Case& c : cases) EXPECT_EQ(unusedBytes(c.dataBin), c.unused) << c.what;
}

}  // namespace
}  // namespace databin
