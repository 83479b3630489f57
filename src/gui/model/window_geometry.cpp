// The window's sizes, scaled for the monitor's DPI.
#include "gui/model/window_geometry.h"

#include <algorithm>

namespace gui {

// Half the divisor, added with the value's own sign, makes the truncating division round to the
// nearest pixel, halves away from zero. For 35 at 144 DPI: 35 * 144 = 5040, plus 48 is 5088, and
// 5088 / 96 = 53; -35 gives -53.
int scaledForDpi(int value, int dpi) {
    const long long scaled = static_cast<long long>(value) * (dpi > 0 ? dpi : kBaseDpi);
    return static_cast<int>((scaled + (scaled >= 0 ? kBaseDpi / 2 : -kBaseDpi / 2)) / kBaseDpi);
}

PixelSize initialWindowSize(int dpi, PixelSize workArea) {
    // A window taller than the screen would hide its status bar below the screen's edge.
    return {std::min(scaledForDpi(1100, dpi), workArea.width), std::min(scaledForDpi(720, dpi), workArea.height)};
}

std::array<int, 3> statusPartEdges(int dpi, int clientWidth) {
    const int needed = scaledForDpi(860, dpi);
    std::array<int, 3> edges = {scaledForDpi(300, dpi), scaledForDpi(480, dpi), scaledForDpi(660, dpi)};
    // At 96 DPI a client width of 430 is half of the 860 needed, so the edges become 150, 240 and
    // 330. A negative width counts as 0.
    if (clientWidth < needed) {
        for (int& edge : edges)
            edge = static_cast<int>(static_cast<long long>(edge) * std::max(0, clientWidth) / needed);
    }
    return edges;
}

int columnWidth(Column column) {
    switch (column) {
        case Column::Number:
            return 70;
        case Column::Name:
            return 240;
        case Column::Method:
            return 60;
        case Column::Damage:
            return 260;
        case Column::Kind:
        case Column::Size:
        case Column::StoredSize:
        case Column::Position:
            return 90;
    }
    // A value that matches no case gets 90 as well, so each path returns a width.
    return 90;
}

}  // namespace gui
