// The preview pane's width beside the list: scaled, clamped, hidden, and set by the splitter.
#include "gui/model/preview_layout.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(PreviewLayout, PaneWidthScaledAndClamped) {
    const struct {
        int available;
        bool shown;
        int width96;
        int dpi;
        PaneWidths widths;
    } cases[] = {
        {1000, true, 380, 96, {614, 6, 380}}, {2000, true, 380, 192, {1228, 12, 760}},  // twice the pixels at 200 %
        {1000, false, 380, 96, {1000, 0, 0}}, {500, true, 380, 96, {200, 6, 294}},      // the list keeps its minimum
        {1000, true, 10, 96, {874, 6, 120}},                                            // the pane keeps its own
        {150, true, 380, 96, {150, 0, 0}},                                              // no room left: hidden
        {-5, true, 380, 96, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paneWidths(c.available, c.shown, c.width96, c.dpi), c.widths) << c.available << " at " << c.dpi;
    }
}

TEST(PreviewLayout, SplitterDragGivesTheWidthAt96Dpi) {
    EXPECT_EQ(draggedPreviewWidth(1000, 500, 96), 497);
    EXPECT_EQ(draggedPreviewWidth(2000, 1000, 192), 497);
    EXPECT_EQ(draggedPreviewWidth(1000, 990, 96), kPreviewMinWidth);
    // What a drag sets is what the layout then gives, where the clamps allow it.
    const PaneWidths widths = paneWidths(1000, true, draggedPreviewWidth(1000, 500, 96), 96);
    EXPECT_EQ(widths.list, 500 - 3);
}

TEST(PreviewLayout, ImageFitsWithItsAspectKept) {
    const struct {
        int imageWidth, imageHeight, areaWidth, areaHeight;
        ImagePlace place;
    } cases[] = {
        {64, 64, 300, 200, {50, 0, 200, 200}},     // grown to the height
        {640, 480, 320, 600, {0, 180, 320, 240}},  // shrunk to the width
        {100, 50, 100, 50, {0, 0, 100, 50}},      {0, 10, 100, 100, {}}, {10, 10, 0, 100, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitImage(c.imageWidth, c.imageHeight, c.areaWidth, c.areaHeight), c.place) << c.imageWidth;
    }
}

}  // namespace
}  // namespace gui
