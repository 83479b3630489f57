// Text between the window (UTF-16, as Windows' controls take it) and the library (UTF-8, which its
// file layer turns into the system's UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace gui::win32 {

std::wstring fromLibrary(std::string_view text);
std::string toLibrary(std::wstring_view text);
// The library's messages with "\r\n" line ends, as an edit control shows them.
std::wstring messageText(std::string_view text);

}  // namespace gui::win32
