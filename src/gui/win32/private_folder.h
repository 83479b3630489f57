// The window run's own folder under the user's temporary folder, for the entries it opens and
// the rows dragged out of it: made on first use, readable by the user alone, and removed with
// everything in it when the window closes. A run that crashed leaves only its own folder behind;
// no run touches another's.
#pragma once

#include <string>

namespace gui::win32 {

class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder() { remove(); }

    // The folder's path, made now if it is not there yet; empty when Windows refuses.
    const std::wstring& path();
    // A new folder inside it ("drop 1", "drop 2", ...); empty when refused.
    std::wstring newSubfolder(const wchar_t* prefix);
    // Removes the folder and its files (a file its program still holds open stays).
    void remove();

private:
    std::wstring path_;
    unsigned subfolders_ = 0;
};

}  // namespace gui::win32
