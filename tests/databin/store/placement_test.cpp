#include <gtest/gtest.h>

#include "databin/store/placement.h"

namespace databin {
namespace {

TEST(ChooseWritePos, OverwritesOnlyWhenTheOldBytesReachTheEndOfTheArchive) {
    struct Case {
        std::uint64_t start;
        std::uint32_t storedSize;
        std::uint64_t archiveSize;
        std::uint64_t pos;
    };
    const Case cases[] = {
        {100, 50, 200, 200},                          // in the middle: appended
        {100, 99, 200, 200},                          // ends one byte before the end: appended
        {100, 100, 200, 100},                         // ends exactly at the end: overwritten
        {100, 150, 200, 100},                         // runs past the end: overwritten
        {300, 0, 200, 200},                           // lies wholly past the end: appended, leaving no hole
        {200, 0, 200, 200},                           // empty, at the end
        {0xFFFFFFFFFFFFFFF0, 0x20, 200, 200},         // the end wraps to 0x10 in 64 bits: appended
        {0x100000000, 16, 0x100000010, 0x100000000},  // positions beyond 4 GiB keep their high bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseWritePos(c.start, c.storedSize, c.archiveSize), c.pos)
            << c.start << " + " << c.storedSize << " in " << c.archiveSize;
    }
}

}  // namespace
}  // namespace databin
