// Where the preview pane lies beside the entry list: its width, kept at 96 DPI so that it means
// the same on every monitor, scaled for the window's DPI and kept within what the window leaves,
// and the width a drag of the splitter between list and pane asks for.
#pragma once

namespace gui {

// At 96 DPI.
inline constexpr int kPreviewDefaultWidth = 380;
inline constexpr int kPreviewMinWidth = 120;
inline constexpr int kListMinWidth = 200;  // the list keeps this much of the width
inline constexpr int kSplitterWidth = 6;
// The caption above the preview: a line, and two more for the entry's problem.
inline constexpr int kPreviewCaptionHeight = 50;

struct PaneWidths {
    int list = 0;
    int splitter = 0;
    int preview = 0;  // 0: the pane is hidden
    bool operator==(const PaneWidths&) const = default;
};

// How `available` pixels (the width list and pane share) are shared at `dpi` when the pane is
// `shown` and wants `previewWidth96`: the pane gives way to the list's minimum first, then to
// its own.
PaneWidths paneWidths(int available, bool shown, int previewWidth96, int dpi);

// The pane's width at 96 DPI when the splitter is dragged to `splitterX` pixels from the left of
// the shared width `available`, at `dpi`: the pane lies right of the splitter.
int draggedPreviewWidth(int available, int splitterX, int dpi);

struct ImagePlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ImagePlace&) const = default;
};
// Where an image of `imageWidth` by `imageHeight` pixels is drawn in an area of `areaWidth` by
// `areaHeight`: as large as fits with its aspect kept, centred.
ImagePlace fitImage(int imageWidth, int imageHeight, int areaWidth, int areaHeight);

}  // namespace gui
