// The dialogs the window asks through: the system's for choosing a file or a folder, the Find
// dialog, the question before a folder is put back; and the text of a file kept between runs.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace gui::win32 {

// The common item dialog: a file to open (archives first when `archives`), or a folder.
std::optional<std::wstring> chooseFile(HWND owner, const wchar_t* title, bool archives);
std::optional<std::wstring> chooseFolder(HWND owner, const wchar_t* title);

// What to find in the entries.
struct FindWords {
    std::wstring text;
    bool ignoreCase = false;
    bool utf16 = false;
};
// The Find dialog, filled with `last`; nothing when the user cancels or gives no text.
std::optional<FindWords> askFind(HWND owner, const FindWords& last);

// The answer to putting a folder back.
struct PutBackAnswer {
    bool write = false;
    bool backUp = false;  // the user asked for a backup folder first
};
// Shows `preview` (the dry run's lines) and asks whether to write them, offering a backup.
PutBackAnswer askPutBack(HWND owner, const std::wstring& preview);

// The user's settings file `name` under the roaming application data folder ("databin\NAME").
std::wstring settingsPath(const wchar_t* name);
std::string readSettings(const std::wstring& path);
void writeSettings(const std::wstring& path, const std::string& text);

}  // namespace gui::win32
