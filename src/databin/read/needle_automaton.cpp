// The automaton: a trie of the needles with, for each state, the state to fall back to when the
// next byte leads nowhere (the longest proper end of the state's bytes that is a state itself),
// the fallbacks folded into a table of next states for the shallow states where the search
// spends its time.
#include "databin/read/needle_automaton.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

namespace databin {
namespace {

// The dense table's budget. The search spends nearly all its time in the shallowest states,
// which come first; 1,000 needles of a dozen bytes fit whole.
constexpr std::size_t kDenseBytes = std::size_t{16} << 20;

// A trie under construction: children by class, in the order the needles made them.
struct TrieNode {
    std::vector<std::pair<std::uint16_t, std::uint32_t>> children;
    std::uint32_t depth = 0;
    std::uint32_t ownCount = 0;  // needles that end here

    std::optional<std::uint32_t> child(std::uint16_t byteClass) const {
        for (const auto& [c, to] : children) {
            if (c == byteClass) return to;
        }
        return std::nullopt;
    }
};

}  // namespace

NeedleAutomaton::NeedleAutomaton(const std::vector<std::string>& needles, bool ignoreCase) {
    const std::array<std::uint8_t, 256> fold = foldTable(ignoreCase);
    // Classes for the folded bytes the needles hold, so that a row is as short as it can be.
    for (const std::string& needle : needles) {
        for (const char c : needle) {
            std::uint16_t& byteClass = classOf_[fold[static_cast<std::uint8_t>(c)]];
            if (byteClass == 0) byteClass = static_cast<std::uint16_t>(classCount_++);
        }
    }
    for (std::size_t b = 0; b < classOf_.size(); ++b) classOf_[b] = classOf_[fold[b]];
    std::vector<std::vector<std::uint16_t>> classed;
    for (const std::string& needle : needles) {
        if (needle.empty()) continue;  // it would match everywhere; callers refuse it
        std::vector<std::uint16_t>& classes = classed.emplace_back();
        for (const char c : needle) classes.push_back(classOf_[static_cast<std::uint8_t>(c)]);
    }
    build(classed);
}

void NeedleAutomaton::build(const std::vector<std::vector<std::uint16_t>>& needles) {
    std::vector<TrieNode> trie(1);
    for (const std::vector<std::uint16_t>& needle : needles) {
        std::uint32_t node = 0;
        for (const std::uint16_t byteClass : needle) {
            const std::optional<std::uint32_t> next = trie[node].child(byteClass);
            if (next) {
                node = *next;
                continue;
            }
            const auto added = static_cast<std::uint32_t>(trie.size());
            trie[node].children.emplace_back(byteClass, added);
            trie.push_back(TrieNode{{}, trie[node].depth + 1, 0});
            node = added;
        }
        ++trie[node].ownCount;
    }
    // Number the states breadth first, so that a state's fallback, which is shallower, comes
    // before it, and the shallow states take the dense rows.
    std::vector<State> stateOfNode(trie.size());
    std::vector<std::uint32_t> nodeOf;
    nodeOf.reserve(trie.size());
    std::deque<std::uint32_t> queue{0};
    while (!queue.empty()) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        stateOfNode[node] = static_cast<State>(nodeOf.size());
        nodeOf.push_back(node);
        std::sort(trie[node].children.begin(), trie[node].children.end());
        for (const auto& child : trie[node].children) queue.push_back(child.second);
    }
    const std::size_t stateCount = nodeOf.size();
    fallback_.assign(stateCount, kStart);
    endings_.assign(stateCount, Ending{});
    while ((std::size_t{1} << rowShift_) < classCount_) ++rowShift_;
    const std::size_t rowSize = std::size_t{1} << rowShift_;
    denseCount_ = static_cast<State>(std::min(stateCount, std::max<std::size_t>(1, kDenseBytes / (rowSize * 4))));
    denseEnd_ = denseCount_ << rowShift_;
    dense_.assign(std::size_t{denseCount_} * rowSize, kStart);
    edgeStart_.assign(stateCount - denseCount_ + 1, 0);
    // The trie's own edge from a state, through its node.
    const auto childState = [&](State state, std::uint16_t byteClass) -> std::optional<State> {
        const std::optional<std::uint32_t> node = trie[nodeOf[state]].child(byteClass);
        return node ? std::optional<State>(stateOfNode[*node]) : std::nullopt;
    };
    for (State state = 0; state < stateCount; ++state) {
        const TrieNode& node = trie[nodeOf[state]];
        // Children's fallbacks: the fallback chain of this state, followed by the child's class.
        for (const auto& [byteClass, childNode] : node.children) {
            const State child = stateOfNode[childNode];
            if (state == kStart) continue;  // a first byte falls back to the start
            State back = fallback_[state];
            std::optional<State> next = childState(back, byteClass);
            while (!next && back != kStart) {
                back = fallback_[back];
                next = childState(back, byteClass);
            }
            fallback_[child] = next.value_or(kStart);
        }
        const Ending& fallen = endings_[fallback_[state]];
        endings_[state] = state == kStart ? Ending{} : fallen;
        if (node.ownCount > 0) {
            endings_[state].count += node.ownCount;
            endings_[state].longest = node.depth;
        }
        if (state < denseCount_) {
            std::uint32_t* const row = dense_.data() + (std::size_t{state} << rowShift_);
            if (state != kStart) {
                const std::uint32_t* const fallenRow = dense_.data() + (std::size_t{fallback_[state]} << rowShift_);
                std::copy(fallenRow, fallenRow + rowSize, row);
            }
            for (const auto& [byteClass, childNode] : node.children) row[byteClass] = stateOfNode[childNode];
        } else {
            for (const auto& [byteClass, childNode] : node.children) {
                edges_.push_back(Edge{byteClass, stateOfNode[childNode]});
            }
            edgeStart_[state - denseCount_ + 1] = static_cast<std::uint32_t>(edges_.size());
        }
    }
    for (std::uint32_t& next : dense_) next = codeOf(next);  // the rows were built of states
    for (std::size_t b = 0; b < leavesStart_.size(); ++b) leavesStart_[b] = dense_[classOf_[b]] != codeOf(kStart);
}

std::uint32_t NeedleAutomaton::codeOf(State state) const {
    const std::uint32_t code = state < denseCount_ ? state << rowShift_ : denseEnd_ + (state - denseCount_);
    return endings_[state].count != 0 ? code | kEnds : code;
}

NeedleAutomaton::State NeedleAutomaton::stateOf(std::uint32_t code) const {
    code &= ~kEnds;
    return code < denseEnd_ ? code >> rowShift_ : code - denseEnd_ + denseCount_;
}

// A deep state's step: its own edge for the class, or its fallback's step, down to a dense row.
NeedleAutomaton::State NeedleAutomaton::stepSparse(State state, std::uint16_t byteClass) const {
    while (state >= denseCount_) {
        const Edge* const begin = edges_.data() + edgeStart_[state - denseCount_];
        const Edge* const end = edges_.data() + edgeStart_[state - denseCount_ + 1];
        const Edge* const edge =
            std::lower_bound(begin, end, byteClass, [](const Edge& e, std::uint16_t c) { return e.byteClass < c; });
        if (edge != end && edge->byteClass == byteClass) return edge->to;
        state = fallback_[state];
    }
    return stateOf(dense_[(std::size_t{state} << rowShift_) + byteClass]);
}

// From the start, the bytes that begin no needle lead back to it; they are passed over eight at a
// time, without the step's wait for the load before, which is most of the content in most searches.
std::size_t NeedleAutomaton::skipFromStart(ByteView bytes, std::size_t pos) const {
    const std::uint8_t* const data = bytes.data();
    const auto leaves = [&](std::size_t at) { return leavesStart_[data[at]]; };
    while (bytes.size() - pos >= 8 && (leaves(pos) | leaves(pos + 1) | leaves(pos + 2) | leaves(pos + 3) |
                                       leaves(pos + 4) | leaves(pos + 5) | leaves(pos + 6) | leaves(pos + 7)) == 0) {
        pos += 8;
    }
    while (pos < bytes.size() && leaves(pos) == 0) ++pos;
    return pos;
}

NeedleAutomaton::State NeedleAutomaton::run(State state, ByteView bytes, std::uint64_t offset,
                                            NeedleMatches& matches) const {
    const std::uint32_t* const dense = dense_.data();
    const std::uint32_t start = codeOf(kStart);
    std::uint32_t code = codeOf(state);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (code == start) {
            i = skipFromStart(bytes, i);
            if (i == bytes.size()) break;
        }
        const std::uint16_t byteClass = classOf_[bytes[i]];
        const std::uint32_t at = code & ~kEnds;
        code = at < denseEnd_ ? dense[at + byteClass] : codeOf(stepSparse(stateOf(at), byteClass));
        if ((code & kEnds) != 0) {
            const Ending& ending = endings_[stateOf(code)];
            matches.add(offset + i + 1 - ending.longest, ending.count);
        }
    }
    return stateOf(code);
}

}  // namespace databin
