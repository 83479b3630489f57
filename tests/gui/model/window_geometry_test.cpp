// The window's sizes at 96, 144 and 192 DPI: scaled, and the window kept within the work area.
#include "gui/model/window_geometry.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(WindowGeometry, SizesGrowWithTheDpiAndTheWindowFitsTheScreen) {
    const PixelSize fullHd{1920, 1040};
    const struct {
        int dpi;
        int gap;  // 6 at 96 DPI
        int numberColumn;
        PixelSize onFullHd;
        PixelSize onSmallScreen;  // 1280 by 860
    } cases[] = {
        {0, 6, 70, {1100, 720}, {1100, 720}},  // unknown: as 96
        {96, 6, 70, {1100, 720}, {1100, 720}},    {120, 8, 88, {1375, 900}, {1280, 860}},
        {144, 9, 105, {1650, 1040}, {1280, 860}}, {192, 12, 140, {1920, 1040}, {1280, 860}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaledForDpi(6, c.dpi), c.gap) << c.dpi;
        EXPECT_EQ(scaledForDpi(columnWidth(Column::Number), c.dpi), c.numberColumn) << c.dpi;
        EXPECT_EQ(initialWindowSize(c.dpi, fullHd), c.onFullHd) << c.dpi;
        EXPECT_EQ(initialWindowSize(c.dpi, {1280, 860}), c.onSmallScreen) << c.dpi;
    }
}

}  // namespace
}  // namespace gui
