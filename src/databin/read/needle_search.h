// Searching an entry's content for needles: whole, or piece by piece as the walk hands it over,
// where matches that straddle two pieces are found as well as those inside one. A few needles are
// each searched on their own, fast; more are searched all in one pass (NeedleAutomaton).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/format/byte_order.h"
#include "databin/read/needle_automaton.h"
#include "databin/read/needle_matches.h"

namespace databin {

// The UTF-16LE form of `text`: UTF-8 sequences become their code units (a surrogate pair
// beyond U+FFFF); a byte that begins no valid sequence stands for itself (U+0000..U+00FF).
std::string utf16leOf(std::string_view text);

class NeedleSearch {
public:
    // `needles` must not be empty, nor any of them. With `ignoreCase`, ASCII letters match
    // either case, in the needles and in the content alike.
    NeedleSearch(const std::vector<std::string>& needles, bool ignoreCase);

    // The matches in a whole content. Changes nothing, so any thread may call it at any time.
    NeedleMatches matchesIn(ByteView content) const;

    // Starts on a new content fed in pieces.
    void reset();
    // Searches the next piece of the content: the first piece after reset(), then each one
    // starting where the one before it ended.
    void feed(ByteView piece);

    // What the pieces fed since reset() hold.
    const NeedleMatches& fedMatches() const { return fed_; }

private:
    struct Needle {
        std::vector<std::uint8_t> bytes;  // folded when the case is ignored
        // A byte b at the needle's first (last) place when (b | firstCase) == bytes.front()
        // ((b | lastCase) == bytes.back()): 0x20 for a letter whose case is ignored, 0 otherwise.
        std::uint8_t firstCase = 0;
        std::uint8_t lastCase = 0;
    };

    // Calls found(offset in `bytes`) for every match of `needle` in `bytes` that begins before
    // `startsBefore`, in ascending order.
    template <typename Found>
    void searchIn(const Needle& needle, ByteView bytes, std::size_t startsBefore, Found found) const;
    bool matchesAt(const Needle& needle, const std::uint8_t* at) const;

    std::vector<Needle> needles_;               // when there are a few
    std::optional<NeedleAutomaton> automaton_;  // when there are more
    NeedleAutomaton::State state_ = NeedleAutomaton::kStart;
    std::array<std::uint8_t, 256> fold_{};
    std::size_t longest_ = 0;
    std::vector<std::uint8_t> carry_;  // the content's last longest_-1 bytes so far
    std::vector<std::uint8_t> window_;
    std::uint64_t searched_ = 0;  // content bytes fed since reset()
    NeedleMatches fed_;
};

}  // namespace databin
