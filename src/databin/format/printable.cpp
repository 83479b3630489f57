// Escaping bytes of names for messages and for JSON.
#include "databin/format/printable.h"

namespace databin {
namespace {

// Copies bytes in one pass, replacing those a predicate picks with \x and two lowercase hex
// digits, so 0x0A becomes \x0a. The two public functions differ only in that predicate:
// printable() lets bytes from 0x80 up through unchanged, so UTF-8 text survives, while
// printableAscii() escapes them too.
template <typename NeedsEscape>
std::string escaped(std::string_view bytes, NeedsEscape needsEscape) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte)) {
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0xF];
        } else {
            text += c;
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
