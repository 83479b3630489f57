// The preview pane's share of the width: scaled, then clamped.
#include "gui/model/preview_layout.h"

#include <algorithm>

#include "gui/model/window_geometry.h"

namespace gui {

PaneWidths paneWidths(int available, bool shown, int previewWidth96, int dpi) {
    available = std::max(0, available);
    if (!shown) return {available, 0, 0};
    const int splitter = scaledForDpi(kSplitterWidth, dpi);
    const int most = available - splitter - scaledForDpi(kListMinWidth, dpi);
    const int preview = std::max(0, std::min(scaledForDpi(std::max(previewWidth96, kPreviewMinWidth), dpi), most));
    if (preview == 0) return {available, 0, 0};  // too narrow to show it at all
    return {available - splitter - preview, splitter, preview};
}

int draggedPreviewWidth(int available, int splitterX, int dpi) {
    const int pixels = available - splitterX - scaledForDpi(kSplitterWidth, dpi) / 2;
    const int width96 = (std::max(0, pixels) * kBaseDpi + (dpi > 0 ? dpi : kBaseDpi) / 2) / (dpi > 0 ? dpi : kBaseDpi);
    return std::max(width96, kPreviewMinWidth);
}

ImagePlace fitImage(int imageWidth, int imageHeight, int areaWidth, int areaHeight) {
    if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
    // The side that fills its room first sets the scale: compare the two ratios crosswise.
    const bool widthLimits =
        static_cast<long long>(areaWidth) * imageHeight <= static_cast<long long>(areaHeight) * imageWidth;
    const int width =
        widthLimits ? areaWidth : static_cast<int>(static_cast<long long>(imageWidth) * areaHeight / imageHeight);
    const int height =
        widthLimits ? static_cast<int>(static_cast<long long>(imageHeight) * areaWidth / imageWidth) : areaHeight;
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

}  // namespace gui
