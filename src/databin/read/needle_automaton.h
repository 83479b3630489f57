// Many needles searched in one pass: an Aho-Corasick automaton over the needles' bytes, which
// reads each content byte once whatever the count of needles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "databin/format/byte_order.h"
#include "databin/read/needle_matches.h"

namespace databin {

class NeedleAutomaton {
public:
    // Where the search stands in a content: the longest end of the bytes so far that begins a needle.
    using State = std::uint32_t;
    static constexpr State kStart = 0;

    // `needles` must not be empty, nor any of them. With `ignoreCase`, ASCII letters match
    // either case, in the needles and in the content alike. A needle given twice counts twice.
    NeedleAutomaton(const std::vector<std::string>& needles, bool ignoreCase);

    // Reads `bytes` on from `state` and returns the state after them, adding every match that
    // ends in them to `matches`; `offset` is where `bytes` begin in the content, so that a match
    // begun in an earlier piece is found with its offset there.
    State run(State state, ByteView bytes, std::uint64_t offset, NeedleMatches& matches) const;

private:
    // The needles that end where the search stands in a state: how many, and the longest of them.
    struct Ending {
        std::uint32_t count = 0;
        std::uint32_t longest = 0;
    };
    struct Edge {
        std::uint16_t byteClass;
        State to;
    };

    // In the dense table a state is a code: a dense state's row offset (its number times rowSize_),
    // or past the rows for a deeper one, and kEnds set when needles end there; so that a step is
    // one addition and one load.
    static constexpr std::uint32_t kEnds = 0x80000000u;
    std::uint32_t codeOf(State state) const;
    State stateOf(std::uint32_t code) const;

    void build(const std::vector<std::vector<std::uint16_t>>& needles);
    State stepSparse(State state, std::uint16_t byteClass) const;
    // The first place from `pos` on whose byte leads away from the start, or the end of `bytes`.
    std::size_t skipFromStart(ByteView bytes, std::size_t pos) const;

    std::array<std::uint16_t, 256> classOf_{};  // bytes no needle holds share class 0
    std::size_t classCount_ = 1;
    std::uint32_t rowShift_ = 0;  // rows are 1 << rowShift_ codes long, at least classCount_
    // States in the order of their depth. The first denseCount_ have a row of next states' codes
    // in dense_, one per class; deeper ones, rarely reached, keep their own edges and a fallback.
    State denseCount_ = 0;
    std::uint32_t denseEnd_ = 0;  // the first code past the rows
    std::vector<std::uint32_t> dense_;
    std::vector<std::uint32_t> edgeStart_;  // per sparse state, into edges_; one more at the end
    std::vector<Edge> edges_;
    std::vector<State> fallback_;                  // per state: the longest proper end of it that is a state
    std::vector<Ending> endings_;                  // per state
    std::array<std::uint8_t, 256> leavesStart_{};  // 1 for a byte whose step from the start goes elsewhere
};

}  // namespace databin
