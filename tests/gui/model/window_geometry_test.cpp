// The window's sizes at 96, 144 and 192 DPI: scaled, and the window kept within the work area.
#include "gui/model/window_geometry.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(WindowGeometry, SizesGrowWithTheDpiAndTheWindowFitsTheScreen) {
    const PixelSize fullHd{1920, 1040};
    // Sizes round to the nearest pixel, halves upwards: at 120 DPI 6 becomes 7.5, so 8, and 70
    // becomes 87.5, so 88. Width and height are limited separately: at 144 DPI 1100 by 720 grows
    // to 1650 by 1080, and only the height is cut, to 1040.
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

TEST(WindowGeometry, StatusBarPartsPressTogetherInANarrowWindow) {
    // From 860 scaled pixels upwards the edges keep their full places and do not stretch. Below
    // that they shrink in proportion: at 192 DPI the full width is 1720, so 1276 puts the first
    // edge at 600 * 1276 / 1720, which is 445.
    const struct {
        int dpi;
        int clientWidth;
        std::array<int, 3> edges;
    } cases[] = {
        {96, 1084, {300, 480, 660}},
        {96, 860, {300, 480, 660}},
        {96, 430, {150, 240, 330}},
        {144, 1290, {450, 720, 990}},
        {192, 1720, {600, 960, 1320}},
        {192, 1276, {445, 712, 979}},  // a 200 % window as wide as a 1280 screen
        {96, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusPartEdges(c.dpi, c.clientWidth), c.edges) << c.dpi << " " << c.clientWidth;
    }
}

}  // namespace
}  // namespace gui
