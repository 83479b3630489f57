// The preview pane beside the entry list: a caption line (with the entry's problem under it)
// over one of three views of the focused entry, as the model's EntryPreview chooses: its image
// decoded by the Windows Imaging Component and drawn scaled to fit, its text in a read-only
// edit box, or its hex lines in a virtual list. It only draws what the model gives.
#pragma once

#include <memory>
#include <string>

#include <windows.h>

#include "gui/model/entry_preview.h"

namespace gui::win32 {

// A decoded image as the pane's image window draws it.
struct PaneImage {
    HBITMAP bitmap = nullptr;
    SIZE size{};
};

class PreviewPane {
public:
    PreviewPane() = default;
    ~PreviewPane();
    PreviewPane(const PreviewPane&) = delete;
    PreviewPane& operator=(const PreviewPane&) = delete;

    // Creates the pane's controls in `parent`, hidden until show().
    void create(HWND parent);
    // The window's font for the caption, and a monospace one of its height for text and hex.
    void setFonts(HFONT font, int dpi);
    // Places the pane in `area` of the parent's client, or hides it when `shown` is false.
    void place(const RECT& area, bool shown);

    // Shows `preview` (nothing when it is null: an empty pane).
    void show(std::unique_ptr<EntryPreview> preview);
    const EntryPreview* preview() const { return preview_.get(); }

    // The hex list's requests; true when `header` was the pane's.
    bool notify(const NMHDR& header);
    // Copies or selects all in the pane's view when it has the focus; false when it has not.
    bool copy();
    bool selectAll();

private:
    // The hex list's own messages first: the timer that has it ask again for its lines.
    static LRESULT CALLBACK hexListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                             DWORD_PTR pane);
    // Decodes and shows the image; false when it cannot be decoded.
    bool showImage();
    void catchUp();
    void showCaption(const std::string& caption);
    void clearImage();

    HWND caption_ = nullptr;
    HWND image_ = nullptr;
    HWND text_ = nullptr;
    HWND hex_ = nullptr;
    HWND view_ = nullptr;  // the one of the three shown
    HFONT monospace_ = nullptr;
    PaneImage shownImage_;  // the image window draws it
    std::unique_ptr<EntryPreview> preview_;
    std::wstring cellBuffer_;  // the text the hex list last asked for
    bool shown_ = false;
    int captionHeight_ = 0;
    std::string captionText_;           // without the problem's line
    std::size_t shownProblemSize_ = 0;  // of the problem's line the caption shows
    bool waiting_ = false;              // a hex line out of reach took its step this turn
    RECT area_{};
};

}  // namespace gui::win32
