// What a needle search finds in one content: how many matches, and where the first one is.
#pragma once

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

}  // namespace databin
