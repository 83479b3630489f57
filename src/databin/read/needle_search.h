// Searching an entry's content for a few needles, piece by piece as the walk hands it over:
// matches that straddle two pieces are found as well as those inside one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/format/byte_order.h"

namespace databin {

// The UTF-16LE form of `text`: UTF-8 sequences become their code units (a surrogate pair
// beyond U+FFFF); a byte that begins no valid sequence stands for itself (U+0000..U+00FF).
std::string utf16leOf(std::string_view text);

// Counts where needles begin in one content at a time. A match is a needle and an offset at
// which its bytes lie in the content; matches may overlap ("aa" is twice in "aaa").
class NeedleSearch {
public:
    // `needles` must not be empty, nor any of them. With `ignoreCase`, ASCII letters match
    // either case, in the needles and in the content alike.
    NeedleSearch(const std::vector<std::string>& needles, bool ignoreCase);

    // Starts on a new content.
    void reset();
    // Searches the next piece of the content: the first piece after reset(), then each one
    // starting where the one before it ended.
    void feed(ByteView piece);

    std::uint64_t matchCount() const { return matchCount_; }
    // The offset of the first match in the content, if any.
    std::optional<std::uint64_t> firstMatch() const { return firstMatch_; }

private:
    struct Needle {
        std::vector<std::uint8_t> bytes;     // folded when the case is ignored
        std::array<std::size_t, 256> shift;  // Horspool's, by the byte under the window's end
    };

    // Calls found(offset in `bytes`) for every match of `needle` in `bytes` that begins before
    // `startsBefore`.
    template <typename Found>
    void searchIn(const Needle& needle, ByteView bytes, std::size_t startsBefore, Found found) const;
    void record(std::uint64_t offset);

    std::vector<Needle> needles_;
    std::array<std::uint8_t, 256> fold_{};
    std::size_t longest_ = 0;
    std::vector<std::uint8_t> carry_;  // the content's last longest_-1 bytes so far
    std::vector<std::uint8_t> window_;
    std::uint64_t searched_ = 0;  // content bytes fed since reset()
    std::uint64_t matchCount_ = 0;
    std::optional<std::uint64_t> firstMatch_;
};

}  // namespace databin
