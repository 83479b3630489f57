// Windows: the tool's UTF-8 strings and the system's UTF-16 ones, converted at the platform layer.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `text` in UTF-16. Text that is not valid UTF-8 is taken byte by byte, each byte as the
// character of its own code point (0xFF as U+00FF), so that no byte is lost or refused.
std::wstring wideFromUtf8(std::string_view text);

// `text` in UTF-8. A lone surrogate, which no UTF-8 can carry, becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);

}  // namespace platform
