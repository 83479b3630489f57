// The window's sizes at any scale: they are given for 96 dots per inch and grow with the
// monitor's DPI (144 at 150 %, 192 at 200 %), so that text, panes and columns keep their
// proportions; the window itself also fits the screen's work area.
#pragma once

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

// The column's first width at 96 DPI.
int columnWidth(Column column);

}  // namespace gui
