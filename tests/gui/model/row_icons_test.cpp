/*
 * Checks the extension a row's icon is chosen by: the part from the last dot, in lower case, or
 * nothing when it is missing, bare, overlong or holds a space or non-ASCII bytes.
 */
#include "gui/model/row_icons.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(RowIcons, OneExtensionPerOutputName) {
    const struct {
        std::string_view name;
        std::string_view extension;
    } cases[] = {
        {"0001.dat", ".dat"},   {"MODEL.TMC", ".tmc"}, {"0007.Png", ".png"},
        {"a.b.dds", ".dds"},    {"noext", ""},         {"trailing.", ""},
        {"odd.\xff\xfe", ""},   {"two words.t x", ""}, {"long.abcdefghijklmnopq", ""},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(iconExtension(c.name), c.extension) << c.name;
    EXPECT_EQ(iconSampleName(".png"), "x.png");
    EXPECT_EQ(iconSampleName(""), "x");
}

}  // namespace
}  // namespace gui
