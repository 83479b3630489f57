// Entries opened in their own programs (Enter or a double-click on a row): each written into the
// window's private folder and opened with the program Windows has for it; the files are watched
// on a timer, and a saved one is offered to be put back through the replace path. What it says
// and when it asks are the model's (opened_entries.h).
#pragma once

#include <cstdint>

#include <windows.h>

#include "gui/model/archive_browser.h"
#include "gui/model/opened_entries.h"
#include "gui/win32/private_folder.h"

namespace gui::win32 {

class EntryEditing {
public:
    // How often the files are looked at.
    static constexpr UINT kPollMilliseconds = 200;

    EntryEditing(HWND window, ArchiveBrowser& browser, PrivateFolder& folder);

    // Writes entry `entryNumber` of the shown archive into its file (unless it is opened already:
    // its file then keeps the changes it holds) and opens it in its program.
    void open(std::uint32_t entryNumber);
    // On the window's timer timerId(): asks about a saved file once it has settled.
    void poll();
    // After the rows changed: the files of entries no longer shown are no longer watched.
    void archiveShown();

    enum class Closing { Close, AfterPutBack, Stay };
    // Before the window closes: offers the changes not yet put back. AfterPutBack: they are
    // queued, close once the jobs are done.
    Closing askBeforeClose();

    UINT_PTR timerId() const { return 0xED17; }

private:
    void putBackFile(std::uint32_t entryNumber, const std::string& path, const FileStamp& stamp);

    struct RealStamps : FileStamps {
        std::optional<FileStamp> stampOf(const std::string& path) const override;
    };
    struct RealClock : Clock {
        std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
    };

    HWND window_;
    ArchiveBrowser& browser_;
    PrivateFolder& folder_;
    RealStamps stamps_;
    RealClock clock_;
    OpenedEntries opened_{stamps_, clock_};
    bool timerSet_ = false;
};

}  // namespace gui::win32
