// The needle search: Boyer-Moore-Horspool over each piece, and over the seam between pieces.
#include "databin/read/needle_search.h"

#include <algorithm>

namespace databin {
namespace {

// The code point of the UTF-8 sequence at `pos` and its length, or nothing when none begins there.
std::optional<std::pair<std::uint32_t, std::size_t>> decodeUtf8(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    if (lead < 0x80) return std::pair{std::uint32_t{lead}, std::size_t{1}};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() - pos < length) return std::nullopt;
    std::uint32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
        codePoint = codePoint << 6 | (byte(pos + i) & 0x3F);
    }
    constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kLeast[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;  // overlong, beyond Unicode, or a surrogate
    }
    return std::pair{codePoint, length};
}

void appendUnit(std::string& out, std::uint32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

}  // namespace

std::string utf16leOf(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto decoded = decodeUtf8(text, pos);
        const std::uint32_t codePoint = decoded ? decoded->first : static_cast<std::uint8_t>(text[pos]);
        pos += decoded ? decoded->second : 1;
        if (codePoint >= 0x10000) {
            appendUnit(out, 0xD800 + ((codePoint - 0x10000) >> 10));
            appendUnit(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            appendUnit(out, codePoint);
        }
    }
    return out;
}

NeedleSearch::NeedleSearch(const std::vector<std::string>& needles, bool ignoreCase) {
    for (std::size_t b = 0; b < fold_.size(); ++b) {
        const bool upper = ignoreCase && b >= 'A' && b <= 'Z';
        fold_[b] = static_cast<std::uint8_t>(upper ? b - 'A' + 'a' : b);
    }
    for (const std::string& text : needles) {
        if (text.empty()) continue;  // it would match everywhere; callers refuse it
        Needle& needle = needles_.emplace_back();
        for (const char c : text) needle.bytes.push_back(fold_[static_cast<std::uint8_t>(c)]);
        const std::size_t length = needle.bytes.size();
        needle.shift.fill(length);
        // Horspool's shift, by the window's last byte: how far that byte lies from the needle's
        // end at its last place before it. Both cases of a folded letter shift alike.
        for (std::size_t i = 0; i + 1 < length; ++i) {
            for (std::size_t b = 0; b < fold_.size(); ++b) {
                if (fold_[b] == needle.bytes[i]) needle.shift[b] = length - 1 - i;
            }
        }
        longest_ = std::max(longest_, length);
    }
}

void NeedleSearch::reset() {
    carry_.clear();
    searched_ = 0;
    matchCount_ = 0;
    firstMatch_.reset();
}

template <typename Found>
void NeedleSearch::searchIn(const Needle& needle, ByteView bytes, std::size_t startsBefore, Found found) const {
    const std::size_t length = needle.bytes.size();
    if (bytes.size() < length || startsBefore == 0) return;
    const std::size_t lastStart = std::min(bytes.size() - length, startsBefore - 1);
    const std::uint8_t last = needle.bytes[length - 1];
    for (std::size_t pos = 0; pos <= lastStart;) {
        const std::uint8_t end = bytes[pos + length - 1];
        if (fold_[end] == last) {
            std::size_t i = 0;
            while (i + 1 < length && fold_[bytes[pos + i]] == needle.bytes[i]) ++i;
            if (i + 1 >= length) found(pos);
        }
        pos += needle.shift[end];
    }
}

void NeedleSearch::record(std::uint64_t offset) {
    ++matchCount_;
    if (!firstMatch_ || offset < *firstMatch_) firstMatch_ = offset;
}

void NeedleSearch::feed(ByteView piece) {
    if (needles_.empty()) return;
    if (!carry_.empty()) {
        // The seam: matches that begin in the bytes carried over and end in this piece.
        window_.assign(carry_.begin(), carry_.end());
        const std::size_t reach = std::min(piece.size(), longest_ - 1);
        window_.insert(window_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(reach));
        const std::uint64_t windowStart = searched_ - carry_.size();
        for (const Needle& needle : needles_) {
            searchIn(needle, window_, carry_.size(), [&](std::size_t pos) {
                if (pos + needle.bytes.size() > carry_.size()) record(windowStart + pos);
            });
        }
    }
    for (const Needle& needle : needles_) {
        searchIn(needle, piece, piece.size(), [&](std::size_t pos) { record(searched_ + pos); });
    }
    searched_ += piece.size();
    // Keep the last longest_-1 bytes of the content so far.
    const std::size_t keep = longest_ - 1;
    if (piece.size() >= keep) {
        carry_.assign(piece.end() - static_cast<std::ptrdiff_t>(keep), piece.end());
    } else {
        carry_.insert(carry_.end(), piece.begin(), piece.end());
        if (carry_.size() > keep) carry_.erase(carry_.begin(), carry_.end() - static_cast<std::ptrdiff_t>(keep));
    }
}

}  // namespace databin
