// Escaping control bytes for messages.
#include "databin/printable.h"

namespace databin {

// Bytes below 0x20 and the byte 0x7F become \x and two lowercase hex digits, so a newline reads
// \x0a; backslashes and bytes from 0x80 up pass through unchanged.
std::string printable(std::string_view bytes) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace databin
