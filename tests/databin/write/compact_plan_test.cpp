// Planning a compaction: which bytes stay, where each extent goes, and the alignment kept.
#include "databin/write/compact_plan.h"

#include <gtest/gtest.h>

namespace databin {
namespace {

// An index of entries at absolute `positions` (both bases zero) with `storedSizes`, records
// right after the table, in a file of `archiveSize` bytes.
DataBin indexOf(const std::vector<std::uint64_t>& positions, const std::vector<std::uint32_t>& storedSizes,
                std::uint64_t archiveSize) {
    DataBin dataBin;
    dataBin.archiveSize = archiveSize;
    const auto count = static_cast<std::uint32_t>(positions.size());
    dataBin.headerBytes[kFileCountField] = static_cast<std::uint8_t>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        dataBin.recordPositions.push_back(static_cast<std::uint32_t>(kTableStart + 4 * count + kEntrySize * i));
        DataBinEntry entry;
        entry.dataOffset = positions[i];
        entry.storedSize = storedSizes[i];
        entry.size = storedSizes[i];
        dataBin.entries.push_back(entry);
    }
    return dataBin;
}

TEST(CompactPlan, CommonAlignmentIsTheLargestPowerOfTwoUpTo2048) {
    struct Case {
        std::vector<std::uint64_t> positions;
        std::uint64_t alignment;
    };
    const Case cases[] = {
        {{}, 2048}, {{0}, 2048}, {{4096, 8192}, 2048}, {{2048, 3072}, 1024}, {{16, 48, 4096}, 16}, {{16, 17}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(commonAlignment(c.positions), c.alignment) << c.positions.size();
}

// Ranges that overlap or touch merge into one extent, which moves down whole.
TEST(CompactPlan, OverlappingRangesMergeAndKeepTheirOffsets) {
    // Index ends at 48 + 3 * 36 = 156.
    const DataBin dataBin = indexOf({1001, 1101, 1051, 3001}, {100, 50, 10, 7}, 4000);
    const CompactPlan plan = planCompaction(dataBin);
    EXPECT_EQ(plan.alignment, 1u);
    EXPECT_EQ(plan.keptSize, 48u + 4 * 36);
    ASSERT_EQ(plan.extents.size(), 2u);
    EXPECT_EQ(plan.extents[0].oldPos, 1001u);
    EXPECT_EQ(plan.extents[0].length, 150u);
    EXPECT_EQ(plan.extents[1].oldPos, 3001u);
    const std::uint64_t start = plan.keptSize;
    EXPECT_EQ(plan.newDataPos, (std::vector<std::uint64_t>{start, start + 100, start + 50, start + 150}));
    EXPECT_EQ(plan.newSize, start + 157);
    EXPECT_FALSE(plan.changesNothing(dataBin.archiveSize));
}

// Stored bytes among the records stay where they are; records after the data keep everything
// before them.
TEST(CompactPlan, DataBeforeTheEndOfTheRecordsStaysInPlace) {
    DataBin dataBin = indexOf({101, 3001}, {20, 10}, 5001);
    dataBin.recordPositions[1] = 2000;  // the front now runs to 2032
    const CompactPlan plan = planCompaction(dataBin);
    EXPECT_EQ(plan.keptSize, 2032u);
    EXPECT_EQ(plan.newDataPos[0], 101u);
    EXPECT_EQ(plan.newDataPos[1], 2032u);
    EXPECT_EQ(plan.newSize, 2042u);
}

TEST(CompactPlan, APackedArchiveChangesNothing) {
    const std::uint64_t start = 48 + 2 * 36;
    const DataBin dataBin = indexOf({start, start + 10}, {10, 5}, start + 15);
    EXPECT_TRUE(planCompaction(dataBin).changesNothing(start + 15));
    // Positions and the old end are even: so is the new end.
    const DataBin withTrailing = indexOf({start, start + 10}, {10, 5}, start + 20);
    EXPECT_FALSE(planCompaction(withTrailing).changesNothing(start + 20));
    EXPECT_EQ(planCompaction(withTrailing).newSize, start + 16);
}

// An entry without stored bytes names no byte: it keeps its position, even past the end of the
// file or among moving data, and alone never makes the archive rewritten.
TEST(CompactPlan, AnEntryWithoutStoredBytesKeepsItsPosition) {
    const std::uint64_t start = 48 + 3 * 36;
    const DataBin pastTheEnd = indexOf({start, 0x9450, start + 10}, {10, 0, 5}, start + 15);
    const CompactPlan packed = planCompaction(pastTheEnd);
    EXPECT_EQ(packed.newDataPos[1], 0x9450u);
    EXPECT_EQ(packed.extents.size(), 1u);
    EXPECT_TRUE(packed.changesNothing(start + 15));

    const DataBin amongMovingData = indexOf({start + 100, start + 105, start + 110}, {5, 0, 5}, start + 115);
    const CompactPlan moved = planCompaction(amongMovingData);
    EXPECT_EQ(moved.newDataPos, (std::vector<std::uint64_t>{start, start + 105, start + 5}));
    EXPECT_EQ(moved.newSize, start + 10);
}

// A record is kept byte for byte but for its dataOffset, which must not be written over bytes
// that are kept as they are: such an entry stays in place, with all before it.
TEST(CompactPlan, AnEntryWhoseRecordLiesInKeptBytesStaysInPlace) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> positions;
        std::uint32_t record1Pos;  // where entry 1's record is moved to
        std::vector<std::uint64_t> newDataPos;
    };
    const std::uint64_t start = 48 + 2 * 36;  // the records end here
    const std::uint64_t record0 = 48 + 2 * 4;
    const Case cases[] = {
        {"in the stored bytes of entry 0, in front",
         {start, 3000},
         static_cast<std::uint32_t>(start + 8),
         {start, 3000}},
        {"over the offset table", {1000, 3000}, 48, {1000, 3000}},
        {"over the tail of entry 0's record", {3000, 1000}, static_cast<std::uint32_t>(record0 + 16), {1008, 1000}},
        {"after the stored bytes of entry 0", {1000, 3000}, 1500, {1000, 1536}},
    };
    for (const Case& c : cases) {
        DataBin dataBin = indexOf(c.positions, {64, 4}, 3064);
        dataBin.recordPositions[1] = c.record1Pos;
        EXPECT_EQ(planCompaction(dataBin).newDataPos, c.newDataPos) << c.what;
    }
}

TEST(CompactPlan, AnArchiveWithoutEntriesKeepsOnlyItsHeader) {
    EXPECT_EQ(planCompaction(indexOf({}, {}, 5000)).newSize, 48u);
    EXPECT_EQ(planCompaction(indexOf({}, {}, 20)).newSize, 20u);  // shorter than a header: kept whole
}

}  // namespace
}  // namespace databin
