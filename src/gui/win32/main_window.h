// The main window: menu, toolbar, filter box, the virtual entry list, the job panel (progress,
// rate, time left, Cancel), the messages and damaged-entries panes and the status bar. It turns
// the user's input into ArchiveBrowser calls and the model's changes into controls; what it says
// and when its commands can run are the model's (window_texts.h, window_commands.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "gui/model/archive_browser.h"
#include "gui/model/preview_layout.h"
#include "gui/model/window_commands.h"
#include "gui/model/window_geometry.h"
#include "gui/model/window_settings.h"
#include "gui/win32/dialogs.h"
#include "gui/win32/entry_editing.h"
#include "gui/win32/preview_pane.h"
#include "gui/win32/private_folder.h"

namespace gui::win32 {

class MainWindow {
public:
    MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates and shows the window; false when Windows refuses.
    bool create(int showCommand);
    // With `thenVerify`, checks every entry once the archive is open.
    void open(const std::wstring& path, bool thenVerify = false);
    // Hands keyboard shortcuts to the window; true when `message` was one.
    bool translateAccelerator(MSG& message);
    // Moves the focus between the controls with Tab and Shift+Tab; true when `message` did.
    bool dialogNavigation(MSG& message);

    // The preview pane beside the list: whether it is shown, and its width at 96 DPI (what the
    // user last dragged it to; the layout keeps it within what the window leaves).
    bool previewShown() const { return previewShown_; }
    void setPreviewShown(bool shown);
    int previewWidth() const { return previewWidth96_; }
    void setPreviewWidth(int width96);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    bool closeConfirmed();
    bool editsLetClose();
    void createControls();
    void applyDpi(int dpi);
    void layout();
    void command(int id);
    LRESULT notify(const NMHDR& header);
    void contextMenu(POINT screenPoint);
    void dropFiles(HDROP drop);

    // Model -> controls.
    void showModel();
    void showRows();
    void showJob();
    void showStatus();
    void showSortArrows();
    void showCommands();
    void showRecent();
    // The focused row's preview, after the selection has rested a moment (schedulePreview), so
    // that holding an arrow key reads nothing until it is let go; `again` reads it anew.
    void schedulePreview();
    void showPreview(bool again);
    // A drag of the splitter between the list and the preview pane; true when it took `message`.
    bool dragSplitter(UINT message, LPARAM lParam);

    // Settings (window_settings.h): applied at start, kept at close.
    void applySettings(int showCommand);
    void saveSettings();
    // The columns' widths now, at 96 DPI, into settings_.
    void keepColumnWidths();
    // The shell's small icon for the row's extension, in the system image list.
    int rowIcon(std::size_t row);
    void changeRegistration(bool registering);

    // Actions.
    void chooseAndOpen();
    void copyRows();
    void selectAll();
    void extract(bool selectionOnly);
    void replaceSelected(const std::wstring* filePath, bool fileIsArchive = false);
    void importFolder(const std::wstring* folder);
    void confirmPutBack(const FolderPreview& preview);
    void find();
    void compact();
    void filterChanged();
    void openEntry(int row);
    void dragRows();

    std::vector<std::size_t> selectedRows() const;
    WindowState windowState();
    int scaled(int value) const { return scaledForDpi(value, dpi_); }

    PrivateFolder privateFolder_;  // before the browser: its jobs may read the files in it until they end
    ArchiveBrowser browser_;
    std::optional<EntryEditing> editing_;  // made with the window
    bool closeAfterPutBack_ = false;
    HWND window_ = nullptr;
    HWND toolbar_ = nullptr;
    HWND filterLabel_ = nullptr;
    HWND filter_ = nullptr;
    HWND list_ = nullptr;
    HWND jobLabel_ = nullptr;
    HWND progress_ = nullptr;
    HWND cancel_ = nullptr;
    HWND messagesCaption_ = nullptr;
    HWND damagedCaption_ = nullptr;
    HWND messages_ = nullptr;
    HWND damaged_ = nullptr;
    HWND status_ = nullptr;
    HMENU recentMenu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    std::wstring cellBuffer_;  // the text the list view last asked for, alive until it asks again
    std::wstring recentPath_;
    std::size_t shownMessageSize_ = 0;
    std::size_t shownRowCount_ = 0;
    FindWords lastFind_;
    bool marquee_ = false;
    PreviewPane preview_;
    bool previewShown_ = true;
    int previewWidth96_ = kPreviewDefaultWidth;
    RECT splitter_{};  // between the list and the pane, in client pixels
    int listLeft_ = 0;
    int sharedWidth_ = 0;  // the width the list and the pane share
    bool draggingSplitter_ = false;
    bool verifyOnOpen_ = false;
    WindowSettings settings_;
    std::wstring settingsPath_;
    std::map<std::string, int> iconOfExtension_;
};

}  // namespace gui::win32
