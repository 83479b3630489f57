// What the window remembers between runs: its place and size (and whether it was maximised), the
// list's column widths and order, the sort, and the sizes of its panes. Kept as "key=value" lines
// in settings.txt beside recent.txt; a missing, unknown or garbled line leaves its default, so an
// old or hand-edited file never keeps the window from opening.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/model/archive_rows.h"
#include "gui/model/preview_layout.h"

namespace gui {

// The window's place when not maximised, in screen pixels.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

struct WindowSettings {
    std::optional<WindowPlacement> placement;  // none: the first size (initialWindowSize)
    bool maximized = false;
    // At 96 DPI, one per column in kColumns' order; empty: columnWidth's.
    std::vector<int> columnWidths;
    // The columns' places from the left, as indexes into kColumns; empty: kColumns' order.
    std::vector<int> columnOrder;
    Column sortColumn = Column::Number;
    bool ascending = true;
    // The messages and damaged-entries panes below the list: their height at 96 DPI, and the
    // messages pane's share of their width in percent.
    int paneHeight = 110;
    int messagesPercent = 60;
    // The preview pane beside the list: shown or not, and its width at 96 DPI.
    bool previewShown = true;
    int previewWidth = kPreviewDefaultWidth;

    bool operator==(const WindowSettings&) const = default;

    std::string text() const;
    static WindowSettings fromText(std::string_view text);
};

// `pixels` at `dpi` as pixels at 96 DPI (rounded), the inverse of scaledForDpi.
int unscaledForDpi(int pixels, int dpi);

}  // namespace gui
