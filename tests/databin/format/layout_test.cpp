/*
 * Pins the 32-byte entry record to its byte offsets and checks the arithmetic that turns stored
 * offsets into file positions. Record positions wrap at 32 bits while data positions are 64-bit
 * sums, and the cases sit where the two would differ.
 */
#include "databin/format/layout.h"

#include <gtest/gtest.h>

namespace databin {
namespace {

TEST(Layout, RecordDecodesAndEncodesBackToTheSameBytes) {
    RecordBytes bytes;
    // The values run from 0xF0 down to 0x17 without a repeat, so a lost or swapped byte cannot go
    // unnoticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 - 7 * i);
    const DataBinEntry entry = decodeEntry(bytes);
    EXPECT_EQ(encodeEntry(entry), bytes);
}

TEST(Layout, FieldsAreLittleEndianAtTheirOffsets) {
    RecordBytes bytes{};
    bytes[0x00] = 0x01;
    bytes[0x07] = 0x80;  // dataOffset
    bytes[0x08] = 0x02;
    bytes[0x0B] = 0x40;  // size
    bytes[0x0C] = 0x03;
    bytes[0x0F] = 0x20;  // storedSize
    bytes[0x10] = 0xAA;
    bytes[0x1F] = 0xBB;  // tailBytes
    const DataBinEntry entry = decodeEntry(bytes);
    EXPECT_EQ(entry.dataOffset, 0x8000000000000001ull);
    EXPECT_EQ(entry.size, 0x40000002u);
    EXPECT_EQ(entry.storedSize, 0x20000003u);
    EXPECT_EQ(entry.tailBytes.front(), 0xAA);
    EXPECT_EQ(entry.tailBytes.back(), 0xBB);
}

TEST(Layout, RecordPosWrapsAt32Bits) {
    EXPECT_EQ(recordPosFor(0x20, 0x1000), 0x1020u);
    // 0x20 + 0xFFFFFFF0 is 0x100000010, of which the low 32 bits remain.
    EXPECT_EQ(recordPosFor(0x20, 0xFFFFFFF0), 0x10u);
}

TEST(Layout, DataPosIsA64BitSumAndDataOffsetForInvertsIt) {
    const DataBinHeader header{.tableBase = 0xFFFFFFFF, .dataBase = 0xFFFFFFFF, .fileCount = 1};
    DataBinEntry entry;
    entry.dataOffset = 0x100000000ull;
    EXPECT_EQ(dataPosFor(header, entry), 0x2FFFFFFFEull);  // past 4 GiB, where a 32-bit sum would wrap
    // 0x10 - 0x1FFFFFFFE wraps to 0xFFFFFFFE00000012, and adding the bases wraps it back to 0x10.
    entry.dataOffset = dataOffsetFor(header, 0x10);        // below the bases: wraps in 64 bits
    EXPECT_EQ(dataPosFor(header, entry), 0x10u);
}

}  // namespace
}  // namespace databin
