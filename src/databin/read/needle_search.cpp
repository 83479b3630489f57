// The needle search: candidates by their first and last bytes, over each piece and over the seam
// between pieces.
#include "databin/read/needle_search.h"

#include <algorithm>
#include <cstring>

namespace databin {
namespace {

// Up to this many needles, each is searched on its own: one pass per needle goes by candidates
// many bytes at a time, about ten times as fast as the automaton's pass over game-like data.
constexpr std::size_t kFewNeedles = 8;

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
    if (needles.size() > kFewNeedles) {
        automaton_.emplace(needles, ignoreCase);
        return;
    }
    fold_ = foldTable(ignoreCase);
    const auto caseBit = [&](std::uint8_t folded) -> std::uint8_t {
        return ignoreCase && folded >= 'a' && folded <= 'z' ? 0x20 : 0;
    };
    for (const std::string& text : needles) {
        if (text.empty()) continue;  // it would match everywhere; callers refuse it
        Needle& needle = needles_.emplace_back();
        for (const char c : text) needle.bytes.push_back(fold_[static_cast<std::uint8_t>(c)]);
        needle.firstCase = caseBit(needle.bytes.front());
        needle.lastCase = caseBit(needle.bytes.back());
        longest_ = std::max(longest_, needle.bytes.size());
    }
}

void NeedleSearch::reset() {
    state_ = NeedleAutomaton::kStart;
    carry_.clear();
    searched_ = 0;
    fed_ = {};
}

bool NeedleSearch::matchesAt(const Needle& needle, const std::uint8_t* at) const {
    for (std::size_t i = 0; i < needle.bytes.size(); ++i) {
        if (fold_[at[i]] != needle.bytes[i]) return false;
    }
    return true;
}

// Candidates are the places whose first and last bytes match the needle's. They are marked a
// block at a time in a loop without branches, which the compiler turns into vector compares, so
// that content without candidates goes by at many bytes per cycle; only a block that holds one
// is compared byte by byte.
template <typename Found>
void NeedleSearch::searchIn(const Needle& needle, ByteView bytes, std::size_t startsBefore, Found found) const {
    const std::size_t length = needle.bytes.size();
    if (bytes.size() < length || startsBefore == 0) return;
    const std::size_t starts = std::min(bytes.size() - length, startsBefore - 1) + 1;
    const std::uint8_t* const data = bytes.data();
    const std::uint8_t first = needle.bytes.front();
    const std::uint8_t last = needle.bytes.back();
    constexpr std::size_t kBlock = 64;
    std::size_t pos = 0;
    for (; pos + kBlock <= starts; pos += kBlock) {
        const std::uint8_t* const head = data + pos;
        const std::uint8_t* const tail = head + length - 1;
        alignas(8) std::uint8_t candidate[kBlock];
        for (std::size_t k = 0; k < kBlock; ++k) {
            candidate[k] = static_cast<std::uint8_t>(((head[k] | needle.firstCase) == first) &
                                                     ((tail[k] | needle.lastCase) == last));
        }
        std::uint64_t any = 0;
        for (std::size_t k = 0; k < kBlock; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, candidate + k, 8);
            any |= word;
        }
        if (any == 0) continue;
        for (std::size_t k = 0; k < kBlock; ++k) {
            if (candidate[k] != 0 && matchesAt(needle, head + k)) found(pos + k);
        }
    }
    for (; pos < starts; ++pos) {
        if (matchesAt(needle, data + pos)) found(pos);
    }
}

NeedleMatches NeedleSearch::matchesIn(ByteView content) const {
    NeedleMatches matches;
    if (automaton_) {
        (void)automaton_->run(NeedleAutomaton::kStart, content, 0, matches);  // the content ends here
        return matches;
    }
    for (const Needle& needle : needles_) {
        searchIn(needle, content, content.size(), [&](std::size_t pos) { matches.add(pos); });
    }
    return matches;
}

void NeedleSearch::feed(ByteView piece) {
    if (automaton_) {
        state_ = automaton_->run(state_, piece, searched_, fed_);
        searched_ += piece.size();
        return;
    }
    if (needles_.empty()) return;
    if (!carry_.empty()) {
        // The seam: matches that begin in the bytes carried over and end in this piece.
        window_.assign(carry_.begin(), carry_.end());
        const std::size_t reach = std::min(piece.size(), longest_ - 1);
        window_.insert(window_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(reach));
        const std::uint64_t windowStart = searched_ - carry_.size();
        for (const Needle& needle : needles_) {
            searchIn(needle, window_, carry_.size(), [&](std::size_t pos) {
                if (pos + needle.bytes.size() > carry_.size()) fed_.add(windowStart + pos);
            });
        }
    }
    for (const Needle& needle : needles_) {
        searchIn(needle, piece, piece.size(), [&](std::size_t pos) { fed_.add(searched_ + pos); });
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
