// The system's dialogs the window asks through: choosing a file or a folder, and the text of a
// file kept between runs.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace gui::win32 {

// The common item dialog: a file to open (archives first when `archives`), or a folder.
std::optional<std::wstring> chooseFile(HWND owner, const wchar_t* title, bool archives);
std::optional<std::wstring> chooseFolder(HWND owner, const wchar_t* title);

// The user's settings file `name` under the roaming application data folder ("databin\NAME").
std::wstring settingsPath(const wchar_t* name);
std::string readSettings(const std::wstring& path);
void writeSettings(const std::wstring& path, const std::string& text);

}  // namespace gui::win32
