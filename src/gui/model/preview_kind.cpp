// Signatures, UTF-8 checked by its own rules, UTF-16 decoded by its surrogate pairs.
#include "gui/model/preview_kind.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace gui {
namespace {

using databin::ByteView;

bool startsWith(ByteView bytes, std::initializer_list<std::uint8_t> signature) {
    // The length is tested first, so that the comparison never runs past the end of short content.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// The Unicode replacement character, put where bytes or units cannot be decoded.
constexpr std::uint32_t kReplacement = 0xFFFD;

// The code point of the UTF-8 sequence at `bytes[pos]` and its length; length 0 when the
// sequence is broken, and code point 0 with length 0 when it is only cut short by the end.
struct Decoded {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
    // Kept apart from a broken sequence, so that a caller can accept a character split by the end
    // of what was read.
    bool cutShort = false;
};

// Needs `pos` inside `bytes`. For E2 82 AC the lead gives 2, the next byte makes it 0x82 and the
// last 0x20AC, with length 3.
Decoded decodeUtf8(ByteView bytes, std::size_t pos) {
    const std::uint8_t lead = bytes[pos];
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t least = 0;  // the smallest code point that needs this length: shorter is overlong
    // The lead ranges leave out C0 and C1, which could start only overlong forms, and F5 upwards,
    // which would pass 0x10FFFF. Those and stray continuation bytes are broken.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Reached only while the bytes before it fit: E2 82 at the end is cut short, but E2 41 is
        // broken.
        if (pos + i >= bytes.size()) return {0, 0, true};
        if ((bytes[pos + i] & 0xC0) != 0x80) return {};
        codePoint = codePoint << 6 | (bytes[pos + i] & 0x3F);
    }
    // Catches what the lead byte alone does not: E0 80 80 is overlong, ED A0 80 gives the
    // surrogate 0xD800, and F4 90 80 80 gives 0x110000.
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    return {codePoint, length};
}

// Does not check its argument; callers pass no surrogates and nothing above 0x10FFFF. 0xE9 becomes
// C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void appendUtf8(std::string& text, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | codePoint >> 18);
        text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string utf16AsUtf8(ByteView bytes, bool bigEndian) {
    std::string text;
    // Only a first estimate: a two-byte unit can take three bytes in UTF-8, and the string then
    // grows.
    text.reserve(bytes.size());
    const auto unitAt = [&](std::size_t pos) {
        // Reads two bytes, so `pos` must stay below the even `end` computed below.
        return bigEndian ? std::uint32_t{bytes[pos]} << 8 | bytes[pos + 1]
                         : bytes[pos] | std::uint32_t{bytes[pos + 1]} << 8;
    };
    const std::size_t end = bytes.size() & ~std::size_t{1};  // an odd last byte is a unit cut short
    for (std::size_t pos = 2; pos < end; pos += 2) {         // after the mark
        const std::uint32_t unit = unitAt(pos);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (pos + 2 >= end) break;  // a pair cut short at the end
            const std::uint32_t low = unitAt(pos + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                appendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // Steps over the low half; the loop's own step passes the high one. After a high
                // half without a partner only that unit is replaced, and the next is decoded by
                // itself.
                pos += 2;
                continue;
            }
        }
        // A lone half of a pair, and a zero (which would end the text a control is given).
        appendUtf8(text, unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
    }
    return text;
}

}  // namespace

// Judges by the leading bytes alone, so an image damaged further on is still recognised as one.
std::optional<ImageFormat> imageFormatOf(ByteView leading) {
    if (startsWith(leading, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::Png;
    if (startsWith(leading, {0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
    if (startsWith(leading, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(leading, {'G', 'I', 'F', '8', '9', 'a'}))
        return ImageFormat::Gif;
    if (startsWith(leading, {'I', 'I', 0x2A, 0x00}) || startsWith(leading, {'M', 'M', 0x00, 0x2A}))
        return ImageFormat::Tiff;
    if (startsWith(leading, {'D', 'D', 'S', ' '})) return ImageFormat::Dds;
    // "BM" alone starts too much text; a bitmap's file header also has its two reserved words zero.
    if (startsWith(leading, {'B', 'M'}) && leading.size() >= 14 &&
        std::all_of(leading.begin() + 6, leading.begin() + 10, [](std::uint8_t byte) { return byte == 0; }))
        return ImageFormat::Bmp;
    return std::nullopt;
}

std::string_view imageFormatName(ImageFormat format) {
    // Indexed by the enumerator's value, so the names must stay in the enumeration's order.
    static constexpr std::array<std::string_view, 6> kNames = {"PNG", "JPEG", "BMP", "GIF", "TIFF", "DDS"};
    return kNames[static_cast<std::size_t>(format)];
}

std::string_view encodingName(TextEncoding encoding) {
    // Indexed in the same way: a new encoding needs its name at the matching place.
    static constexpr std::array<std::string_view, 4> kNames = {"UTF-8", "UTF-8 with a byte-order mark", "UTF-16 LE",
                                                               "UTF-16 BE"};
    return kNames[static_cast<std::size_t>(encoding)];
}

std::optional<TextEncoding> textEncodingOf(ByteView bytes, bool cut) {
    // A UTF-16 mark decides at once, with no check of what follows. UTF-16 without a mark is not
    // looked for.
    if (startsWith(bytes, {0xFF, 0xFE})) return TextEncoding::Utf16Le;
    if (startsWith(bytes, {0xFE, 0xFF})) return TextEncoding::Utf16Be;
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Zero is valid UTF-8, but here it marks the content as binary.
        if (bytes[pos] == 0) return std::nullopt;
        const Decoded decoded = decodeUtf8(bytes, pos);
        // With more content to come, a sequence split at the end is accepted; at the content's
        // real end it makes the content no text.
        if (decoded.cutShort && cut) break;
        if (decoded.length == 0) return std::nullopt;
        pos += decoded.length;
    }
    // The mark is itself valid UTF-8, so the loop has passed it like any character. Empty content
    // also arrives here and counts as UTF-8 text.
    return startsWith(bytes, {0xEF, 0xBB, 0xBF}) ? TextEncoding::Utf8Bom : TextEncoding::Utf8;
}

// The image test comes first, and no size limit applies here.
PreviewKind previewKindOf(ByteView leading, bool cut) {
    if (imageFormatOf(leading)) return PreviewKind::Image;
    return textEncodingOf(leading, cut) ? PreviewKind::Text : PreviewKind::Hex;
}

std::string textAsUtf8(ByteView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be)
        return utf16AsUtf8(bytes, encoding == TextEncoding::Utf16Be);
    std::string text;
    text.reserve(bytes.size());
    // Starts after the three bytes of the mark, so that it does not appear in the text.
    for (std::size_t pos = encoding == TextEncoding::Utf8Bom ? 3 : 0; pos < bytes.size();) {
        const Decoded decoded = decodeUtf8(bytes, pos);
        // The size cap can split the last character; that tail is dropped rather than shown as
        // broken.
        if (decoded.cutShort) break;
        if (decoded.length == 0) {
            appendUtf8(text, kReplacement);
            // Moves on by one byte only, so that good text after a bad byte is kept: 41 FF 42
            // gives A, the replacement character and B.
            ++pos;
            continue;
        }
        // A checked sequence is already UTF-8 and is copied unchanged.
        text.append(reinterpret_cast<const char*>(bytes.data() + pos), decoded.length);
        pos += decoded.length;
    }
    return text;
}

}  // namespace gui
