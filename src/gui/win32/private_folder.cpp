// PrivateFolder: a folder whose access list names the user alone (protected: it inherits nothing
// from the temporary folder), named after the process so that runs never share one.
#include "gui/win32/private_folder.h"

#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace gui::win32 {
namespace {

// "S-1-5-21-...": the user the window runs as.
std::wstring userSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer(new BYTE[size == 0 ? 1 : size]);
    std::wstring text;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer.get(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

// Makes `path` with full access for the user alone, passed on to what is made in it.
bool makeUserOnlyFolder(const std::wstring& path) {
    const std::wstring sid = userSid();
    if (sid.empty()) return false;
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const bool made = CreateDirectoryW(path.c_str(), &attributes) != 0;
    LocalFree(descriptor);
    return made;
}

}  // namespace

const std::wstring& PrivateFolder::path() {
    if (!path_.empty()) return path_;
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return path_;
    // A folder of this name left by a crashed run with the same process id is another run's:
    // pass it by.
    const std::wstring base = std::wstring(temp, length) + L"databin-" + std::to_wstring(GetCurrentProcessId());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::wstring candidate = attempt == 0 ? base : base + L"-" + std::to_wstring(attempt);
        if (makeUserOnlyFolder(candidate))
            path_ = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return path_;
}

std::wstring PrivateFolder::newSubfolder(const wchar_t* prefix) {
    if (path().empty()) return {};
    const std::wstring folder = path_ + L"\\" + prefix + L" " + std::to_wstring(++subfolders_);
    // It inherits the folder's access list: the user's alone.
    return CreateDirectoryW(folder.c_str(), nullptr) ? folder : std::wstring();
}

void PrivateFolder::remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path_), ignored);
    path_.clear();
}

}  // namespace gui::win32
