#include "databin/format/byte_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace databin {
namespace {

// An empty entry first in the archive asks for 0 bytes of a buffer that never grew: that is
// room, not a failure.
TEST(ByteBuffer, ZeroBytesAreRoomToo) {
    ByteBuffer buffer;
    EXPECT_NE(buffer.reserve(0), nullptr);
}

TEST(ByteBuffer, GrowsToTheLargestAskAndKeepsItsRoom) {
    ByteBuffer buffer;
    std::uint8_t* small = buffer.reserve(100);
    ASSERT_NE(small, nullptr);
    constexpr std::size_t kLarge = 5 << 20;
    std::uint8_t* large = buffer.reserve(kLarge);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0x5A, kLarge);  // all of it is writable
    EXPECT_EQ(buffer.reserve(kLarge / 2), large);
    EXPECT_EQ(buffer.reserve(0), large);
}

// Entries that each grow a little replace the buffer only every doubling, not every time.
TEST(ByteBuffer, GrowsToAtLeastTwiceItsRoom) {
    ByteBuffer buffer;
    ASSERT_NE(buffer.reserve(4 << 20), nullptr);
    std::uint8_t* grown = buffer.reserve((4 << 20) + 1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(buffer.reserve(8 << 20), grown);
}

TEST(PageBuffer, FreshPagesAreZero) {
    const platform::PageBuffer pages = platform::allocatePages(3 << 20);
    ASSERT_TRUE(pages);
    EXPECT_GE(pages.get_deleter().length, std::size_t{3} << 20);
    const std::size_t length = pages.get_deleter().length;
    EXPECT_EQ(std::count(pages.get(), pages.get() + length, 0), static_cast<std::ptrdiff_t>(length));
}

TEST(ByteBuffer, AnImpossibleSizeIsNullNotACrash) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.reserve(std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(buffer.reserve(std::numeric_limits<std::size_t>::max() / 2), nullptr);
    EXPECT_NE(buffer.reserve(10), nullptr);  // and it still serves afterwards
}

}  // namespace
}  // namespace databin
