// Text between the window and the library. The library's file layer names files through the
// system's wide functions and keeps its strings in UTF-8, so the window converts with the same
// helpers it uses.
#include "gui/win32/text.h"

#include "platform/wide_text_win32.h"

namespace gui::win32 {

std::wstring fromLibrary(std::string_view text) { return platform::wideFromUtf8(text); }

std::string toLibrary(std::wstring_view text) { return platform::utf8FromWide(text); }

std::wstring messageText(std::string_view text) {
    std::wstring wide;
    for (const wchar_t c : fromLibrary(text)) {
        if (c == L'\n' && (wide.empty() || wide.back() != L'\r')) wide += L'\r';
        wide += c;
    }
    return wide;
}

}  // namespace gui::win32
