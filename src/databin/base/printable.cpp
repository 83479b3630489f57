// Escaping bytes of names for messages and for JSON.
#include "databin/base/printable.h"

namespace databin {
namespace {

void appendEscaped(std::string& text, unsigned char byte) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    text += "\\x";
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
}

// True when the bytes at `pos` are a C1 control (U+0080..U+009F) in UTF-8: C2 80 to C2 9F. A
// UTF-8 terminal takes U+009B as CSI, as it takes ESC [.
bool isC1At(std::string_view bytes, std::size_t pos) {
    return pos + 1 < bytes.size() && static_cast<unsigned char>(bytes[pos]) == 0xC2 &&
           static_cast<unsigned char>(bytes[pos + 1]) >= 0x80 && static_cast<unsigned char>(bytes[pos + 1]) <= 0x9F;
}

template <typename NeedsEscape>
std::string escaped(std::string_view bytes, NeedsEscape needsEscape) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        if (isC1At(bytes, pos)) {
            appendEscaped(text, byte);
            appendEscaped(text, static_cast<unsigned char>(bytes[++pos]));
        } else if (needsEscape(byte)) {
            appendEscaped(text, byte);
        } else {
            text += bytes[pos];
        }
    }
    return text;
}

}  // namespace

std::string printable(std::string_view bytes) {
    return escaped(bytes, [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; });
}

std::string printableAscii(std::string_view bytes) {
    return escaped(bytes, [](unsigned char byte) { return byte < 0x20 || byte > 0x7E; });
}

}  // namespace databin
