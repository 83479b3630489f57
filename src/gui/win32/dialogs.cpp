// The common item dialog (Vista's file and folder picker) and the settings file.
#include "gui/win32/dialogs.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace gui::win32 {
namespace {

// Releases a COM interface when it goes.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p != nullptr) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

std::optional<std::wstring> runOpenDialog(HWND owner, const wchar_t* title, FILEOPENDIALOGOPTIONS extra,
                                          bool archives) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | extra | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(title);
    if (archives) {
        const COMDLG_FILTERSPEC types[] = {{L"Databin archives", L"*.bin;*.BIN"}, {L"All files", L"*.*"}};
        dialog->SetFileTypes(2, types);
    }
    if (dialog->Show(owner) != S_OK) return std::nullopt;
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.out()))) return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::wstring result(path);
    CoTaskMemFree(path);
    return result;
}

}  // namespace

std::optional<std::wstring> chooseFile(HWND owner, const wchar_t* title, bool archives) {
    return runOpenDialog(owner, title, FOS_FILEMUSTEXIST, archives);
}

std::optional<std::wstring> chooseFolder(HWND owner, const wchar_t* title) {
    return runOpenDialog(owner, title, FOS_PICKFOLDERS, false);
}

std::wstring settingsPath(const wchar_t* name) {
    wchar_t* folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) return {};
    std::wstring path = std::wstring(folder) + L"\\databin";
    CoTaskMemFree(folder);
    CreateDirectoryW(path.c_str(), nullptr);  // already there, most times
    return path + L"\\" + name;
}

std::string readSettings(const std::wstring& path) {
    std::string text;
    if (path.empty()) return text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
    CloseHandle(file);
    return text;
}

void writeSettings(const std::wstring& path, const std::string& text) {
    if (path.empty()) return;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // the list is a convenience: losing it harms nothing
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace gui::win32
