// Bytes from the archive as the text of a file name, where file names are text (Windows).
#pragma once

#include <string>
#include <string_view>

namespace databin {

// True when `bytes` are well-formed UTF-8: no stray continuation byte, no sequence cut short,
// no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view bytes);

// The name `bytes` stand for, in UTF-8: the bytes themselves when they are UTF-8 already, and
// otherwise each byte as the character of its own code point (0xFF as U+00FF, "\xC3\xBF").
// One rule for the whole name, so that each name maps to one file name and back to the same entry.
std::string nameAsUtf8(std::string_view bytes);

}  // namespace databin
