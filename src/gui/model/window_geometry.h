// The window's sizes at any scale: they are given for 96 dots per inch and grow with the
// monitor's DPI (144 at 150 %, 192 at 200 %), so that text, panes and columns keep their
// proportions; the window itself also fits the screen's work area.
#pragma once

#include <array>

#include "gui/model/archive_rows.h"

namespace gui {

inline constexpr int kBaseDpi = 96;

// `value` pixels at 96 DPI, at `dpi` (rounded); 96 when the DPI is unknown (0).
int scaledForDpi(int value, int dpi);

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};
// The window's first size: 1100 by 720 at 96 DPI, scaled, and no larger than `workArea`.
PixelSize initialWindowSize(int dpi, PixelSize workArea);

// The right edges of the status bar's first three parts (the last one reaches the window's
// edge): 300, 480 and 660 pixels at 96 DPI, scaled, and pressed together in proportion when the
// window is too narrow to leave the last part 200 of them, so that the selection stays in sight.
std::array<int, 3> statusPartEdges(int dpi, int clientWidth);

// The column's first width at 96 DPI.
int columnWidth(Column column);

}  // namespace gui
