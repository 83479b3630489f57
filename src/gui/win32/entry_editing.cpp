// EntryEditing: the library writes the file, the shell opens it, the model decides the rest.
#include "gui/win32/entry_editing.h"

#include <shellapi.h>

#include "gui/model/drag_out.h"
#include "gui/model/window_texts.h"
#include "gui/win32/text.h"

namespace gui::win32 {
namespace {

std::wstring appTitle() { return fromLibrary(kWindowTitle); }

// Turns a Windows error number into the system's own words for it. The text has no line break at
// its end, so that it can stand inside a longer message.
std::wstring systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call expects the address of the pointer where a
    // buffer would go, hence the cast. Ignoring inserts matters because no arguments are passed
    // for a %1 in the text.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The pointer stays null when the system has no text for the number: 5 would then read "error
    // 5". LocalFree accepts that null.
    std::wstring message = text != nullptr ? text : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    return message;
}

}  // namespace

std::optional<FileStamp> EntryEditing::RealStamps::stampOf(const std::string& path) const {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(fromLibrary(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // Windows gives the time and the size as two 32-bit halves. A high half of 1 with a low half
    // of 0 makes 4294967296.
    const auto time =
        (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return FileStamp{(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, time};
}

EntryEditing::EntryEditing(HWND window, ArchiveBrowser& browser, PrivateFolder& folder)
    : window_(window), browser_(browser), folder_(folder) {}

void EntryEditing::open(std::uint32_t entryNumber) {
    const std::string& archive = browser_.archivePath();
    std::optional<std::string> path = opened_.fileOf(archive, entryNumber);
    if (!path) {
        const std::wstring dir = folder_.path();
        const auto row = browser_.rows().rowOfEntry(entryNumber);
        // The file's name is taken from the entry's row, so an entry without a row ends here, as
        // does a window without a folder.
        if (dir.empty() || !row) return;
        std::string lines;
        if (!writeEntryFiles(archive, {entryNumber}, toLibrary(dir), lines)) {
            MessageBoxW(window_, messageText(notWrittenMessage(entryNumber, lines)).c_str(), appTitle().c_str(),
                        MB_ICONERROR);
            return;
        }
        path = toLibrary(dir) + "\\" + browser_.rows().entryAt(*row).name;
        opened_.opened(archive, entryNumber, *path);
    }
    // A timer that could not be set leaves the flag false, and the next open tries again.
    if (!timerSet_) timerSet_ = SetTimer(window_, timerId(), kPollMilliseconds, nullptr) != 0;
    const std::wstring file = fromLibrary(*path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC keeps the launch from outliving this call, and NO_UI leaves the error messages to
    // the code below.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = window_;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return;
    const DWORD error = GetLastError();
    // A missing association can show in the error code or in hInstApp, so both are looked at.
    const bool noProgram = error == ERROR_NO_ASSOCIATION || reinterpret_cast<INT_PTR>(info.hInstApp) == SE_ERR_NOASSOC;
    const std::string text =
        noProgram ? noProgramMessage(*path) : notOpenedMessage(*path, toLibrary(systemMessage(error)));
    MessageBoxW(window_, messageText(text).c_str(), appTitle().c_str(), MB_ICONINFORMATION);
}

void EntryEditing::poll() {
    const std::optional<PutBackOffer> offer = opened_.poll(browser_.jobs().busy());
    if (!offer) return;
    const bool putBack = MessageBoxW(window_, messageText(offer->question).c_str(), appTitle().c_str(),
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
    // answered() stands first so that it hears of a No as well as a Yes. The message box runs its
    // own message loop, so other messages may have been handled since the offer was made.
    if (opened_.answered(*offer) && putBack) putBackFile(offer->entryNumber, offer->path, offer->stamp);
}

// The file counts as back in the archive only once the update succeeded: one that failed (the
// archive held by another program, say) is still offered on closing, and its folder kept.
void EntryEditing::putBackFile(std::uint32_t entryNumber, const std::string& path, const FileStamp& stamp) {
    // The callback runs after this call may have returned, so it holds its own copies of the path
    // and the stamp.
    browser_.replaceEntry(entryNumber, path, [this, path, stamp](bool replaced) {
        if (replaced) opened_.putBack(path, stamp);
    });
}

void EntryEditing::archiveShown() { opened_.archiveShown(browser_.archivePath(), browser_.rows().listing()); }

EntryEditing::Closing EntryEditing::askBeforeClose() {
    const std::optional<std::string> question = opened_.closeQuestion();
    if (!question) return Closing::Close;
    switch (
        MessageBoxW(window_, messageText(*question).c_str(), appTitle().c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            for (const UnsavedFile& file : opened_.unsaved()) putBackFile(file.entryNumber, file.path, file.stamp);
            return Closing::AfterPutBack;
        case IDNO:
            return Closing::Close;
        // Cancel lands here, and so does a message box that could not be shown: in doubt the
        // window stays open.
        default:
            return Closing::Stay;
    }
}

}  // namespace gui::win32
