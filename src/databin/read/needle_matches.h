// What both needle searches share: the matches found in one content (how many, and where the
// first one is), and how the case of ASCII letters is set aside.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace databin {

// A match is a needle and an offset at which its bytes lie in the content; matches may overlap
// ("aa" is twice in "aaa").
struct NeedleMatches {
    std::uint64_t count = 0;
    std::optional<std::uint64_t> first;  // the offset of the first match, if any

    void add(std::uint64_t offset, std::uint64_t times = 1) {
        count += times;
        if (!first || offset < *first) first = offset;
    }
    bool operator==(const NeedleMatches&) const = default;
};

// Each byte as it is compared: with `ignoreCase`, ASCII capitals as their small letters.
inline std::array<std::uint8_t, 256> foldTable(bool ignoreCase) {
    std::array<std::uint8_t, 256> fold{};
    for (std::size_t b = 0; b < fold.size(); ++b) {
        const bool upper = ignoreCase && b >= 'A' && b <= 'Z';
        fold[b] = static_cast<std::uint8_t>(upper ? b - 'A' + 'a' : b);
    }
    return fold;
}

}  // namespace databin
