// Archive name bytes as UTF-8 text.
#include "databin/format/name_text.h"

#include <cstdint>

namespace databin {
namespace {

// The length of the sequence that `lead` starts, with the lowest code point it may encode; 0 for
// a byte no sequence starts with.
struct Lead {
    std::size_t length;
    std::uint32_t lowest;
};

// 0xC0 and 0xC1 are refused because they could only start overlong forms of ASCII, 0xF5 and up
// because they would pass U+10FFFF, and 0x80..0xBF because they only continue a sequence.
Lead leadOf(std::uint8_t lead) {
    if (lead < 0x80) return {1, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF) return {3, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4) return {4, 0x10000};
    return {0, 0};
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const Lead lead = leadOf(first);
        if (lead.length == 0 || bytes.size() - i < lead.length) return false;
        // The mask strips the length marker, leaving 0x1F for two bytes, 0x0F for three and 0x07
        // for four; ASCII bypasses it, since 0x7F >> 1 would lose bit 6.
        std::uint32_t codePoint = lead.length == 1 ? first : first & (0x7Fu >> lead.length);
        for (std::size_t k = 1; k < lead.length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (next & 0x3Fu);
        }
        // The byte patterns alone let bad values through: E0 80 AF decodes to 0x2F, below the
        // 0x800 that three bytes must reach.
        if (codePoint < lead.lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += lead.length;
    }
    return true;
}

std::string nameAsUtf8(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code < 0x80) {
            text.push_back(byte);
        } else {
            // 0xE9 becomes C3 A9; the lead is 0xC2 or 0xC3, because code >> 6 is 2 or 3 here.
            text.push_back(static_cast<char>(0xC0 | code >> 6));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

}  // namespace databin
