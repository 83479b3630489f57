// The recent archives: newest first, no repeats, a bounded list, kept as text.
#include "gui/model/recent_archives.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

// Ten names, a0 to a9, overfill the list, and adding a5 once more moves it to the front: a5, a9,
// a8, a7, a6, a4, a3, a2.
TEST(RecentArchives, NewestFirstWithoutRepeatsAndBounded) {
    RecentArchives recent;
    for (char i = '0'; i <= '9'; ++i) recent.add(std::string{'a', i, '.', 'b', 'i', 'n'});
    recent.add("a5.bin");
    ASSERT_EQ(recent.paths().size(), RecentArchives::kMaxCount);
    EXPECT_EQ(recent.paths()[0], "a5.bin");
    EXPECT_EQ(recent.paths()[1], "a9.bin");
    EXPECT_EQ(recent.paths().back(), "a2.bin");
}

TEST(RecentArchives, TextRoundTripsAndSkipsBlankLines) {
    RecentArchives recent;
    recent.add("C:\\games\\data bin\\DATA.BIN");
    recent.add("/home/me/DATA.BIN");
    EXPECT_EQ(RecentArchives::fromText(recent.text()).paths(), recent.paths());
    // The carriage return is dropped with the line end, empty lines give no path, and the order of
    // the lines is kept.
    EXPECT_EQ(RecentArchives::fromText("x\r\n\n\ny\n").paths(), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace gui
