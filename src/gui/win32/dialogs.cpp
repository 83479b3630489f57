// The common item dialog (Vista's file and folder picker), the Find dialog, the task dialog that
// asks before a folder is put back, and the settings file.
#include "gui/win32/dialogs.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "gui/win32/resource.h"

namespace gui::win32 {
namespace {

// Releases a COM interface when it goes.
template <typename T>
struct ComPtr {
    // Null until a call fills it through out(), so a creation that failed leaves nothing to
    // release.
    T* p = nullptr;
    ~ComPtr() {
        if (p != nullptr) p->Release();
    }
    // For calls that store a new interface here. It does not release one already held, so use it
    // only on an empty ComPtr.
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Both choosers come through here and differ only in `extra` and the file types. COM must be
// initialised on the calling thread, or the dialog cannot be created and the result is the same as
// a cancel.
std::optional<std::wstring> runOpenDialog(HWND owner, const wchar_t* title, FILEOPENDIALOGOPTIONS extra,
                                          bool archives) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.out())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Adds to the dialog's own default options instead of replacing them. FOS_FORCEFILESYSTEM
    // limits the choice to items with a file system path, which SIGDN_FILESYSPATH below depends
    // on.
    dialog->SetOptions(options | extra | FOS_FORCEFILESYSTEM);
    dialog->SetTitle(title);
    if (archives) {
        const COMDLG_FILTERSPEC types[] = {{L"Databin archives", L"*.bin;*.BIN"}, {L"All files", L"*.*"}};
        dialog->SetFileTypes(2, types);
    }
    // A cancel arrives as a failure code, so it ends here together with real errors; the caller
    // sees no difference.
    if (dialog->Show(owner) != S_OK) return std::nullopt;
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.out()))) return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::wstring result(path);
    // The shell allocated the path with the COM task allocator, so it is freed with the matching
    // call, once `result` holds a copy.
    CoTaskMemFree(path);
    return result;
}

// The caller's FindWords arrives as lParam of WM_INITDIALOG and is kept in DWLP_USER for later
// messages. Windows sends some messages before that one, when `words` is still null, so only code
// that runs after the initialisation may use it.
INT_PTR CALLBACK findProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* words = reinterpret_cast<FindWords*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            words = reinterpret_cast<FindWords*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetDlgItemTextW(dialog, IDC_NEEDLE, words->text.c_str());
            CheckDlgButton(dialog, IDC_IGNORE_CASE, words->ignoreCase ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, IDC_UTF16, words->utf16 ? BST_CHECKED : BST_UNCHECKED);
            // Selects the whole previous text, so that typing replaces it.
            SendDlgItemMessageW(dialog, IDC_NEEDLE, EM_SETSEL, 0, -1);
            return TRUE;  // the focus goes to the text
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                const HWND edit = GetDlgItem(dialog, IDC_NEEDLE);
                // One character more than the text, because GetWindowTextW also writes a null; the
                // resize to the returned count drops it again. "abc" takes a buffer of 4 and ends
                // with a length of 3.
                std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
                text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
                words->text = text;
                words->ignoreCase = IsDlgButtonChecked(dialog, IDC_IGNORE_CASE) == BST_CHECKED;
                words->utf16 = IsDlgButtonChecked(dialog, IDC_UTF16) == BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                // The words are left as they were; askFind goes by the IDCANCEL answer.
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

std::optional<FindWords> askFind(HWND owner, const FindWords& last) {
    // The dialog edits this copy, so a cancel leaves `last` alone. DialogBoxParamW returns only
    // when the dialog has closed, which keeps the pointer to this local valid for as long as
    // findProcedure uses it.
    FindWords words = last;
    const INT_PTR answer = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIND), owner, findProcedure,
                                           reinterpret_cast<LPARAM>(&words));
    if (answer != IDOK || words.text.empty()) return std::nullopt;
    return words;
}

PutBackAnswer askPutBack(HWND owner, const std::wstring& preview) {
    const TASKDIALOG_BUTTON buttons[] = {{IDOK, L"&Put back"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = L"Put a folder back";
    config.pszMainInstruction = L"Write these changes into the archive?";
    config.pszContent = preview.c_str();
    config.cButtons = 1;
    config.pButtons = buttons;
    config.nDefaultButton = IDOK;
    config.pszVerificationText = L"&Back up the entries it replaces into a folder first";
    // Starts as a cancel, so only a real press of the IDOK button can lead to a write.
    int button = IDCANCEL;
    BOOL backUp = FALSE;
    // The check box's state is handed on whichever button was pressed, so backUp means something
    // only when write is true.
    if (SUCCEEDED(TaskDialogIndirect(&config, &button, nullptr, &backUp))) return {button == IDOK, backUp != FALSE};
    // Without the task dialog (no common controls 6): the question alone, with no backup.
    const std::wstring question = preview + L"\r\nWrite these changes into the archive?";
    return {MessageBoxW(owner, question.c_str(), L"Put a folder back", MB_OKCANCEL | MB_ICONQUESTION) == IDOK, false};
}

std::optional<std::wstring> chooseFile(HWND owner, const wchar_t* title, bool archives) {
    return runOpenDialog(owner, title, FOS_FILEMUSTEXIST, archives);
}

std::optional<std::wstring> chooseFolder(HWND owner, const wchar_t* title) {
    return runOpenDialog(owner, title, FOS_PICKFOLDERS, false);
}

// Gives an empty path when the folder cannot be found; readSettings then returns no text and
// writeSettings does nothing, so callers need no check of their own.
std::wstring settingsPath(const wchar_t* name) {
    wchar_t* folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder))) return {};
    std::wstring path = std::wstring(folder) + L"\\databin";
    CoTaskMemFree(folder);
    CreateDirectoryW(path.c_str(), nullptr);  // already there, most times
    return path + L"\\" + name;
}

// A file that is missing or cannot be opened reads as empty text, the same as an empty file.
std::string readSettings(const std::wstring& path) {
    std::string text;
    if (path.empty()) return text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char block[4096];
    // At the end of the file ReadFile succeeds with a count of 0, so the loop needs that test as
    // well as the call's result.
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
    CloseHandle(file);
    return text;
}

void writeSettings(const std::wstring& path, const std::string& text) {
    if (path.empty()) return;
    // CREATE_ALWAYS empties an existing file, so a shorter text leaves no tail of the old one. The
    // share mode of 0 keeps others from opening it during the write.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // the list is a convenience: losing it harms nothing
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace gui::win32
