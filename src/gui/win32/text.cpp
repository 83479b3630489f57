// Code page conversions for the window. The library's file layer names files through the
// system's ANSI functions, so paths and messages travel in the ANSI code page.
#include "gui/win32/text.h"

#include <windows.h>

namespace gui::win32 {

std::wstring fromLibrary(std::string_view text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string toLibrary(std::wstring_view text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring messageText(std::string_view text) {
    std::wstring wide;
    for (const wchar_t c : fromLibrary(text)) {
        if (c == L'\n' && (wide.empty() || wide.back() != L'\r')) wide += L'\r';
        wide += c;
    }
    return wide;
}

std::wstring byteCount(unsigned long long bytes) {
    std::wstring digits = std::to_wstring(bytes);
    for (std::size_t pos = digits.size(); pos > 3; pos -= 3) digits.insert(pos - 3, L",");
    return digits;
}

}  // namespace gui::win32
