// Unused archive bytes: the length minus the union of every range the index points at.
#include "databin/read/archive_space.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace databin {

std::uint64_t unusedBytes(const DataBin& dataBin) {
    const std::uint64_t end = dataBin.archiveSize;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // [first, last), cut at `end`
    ranges.reserve(2 * dataBin.entries.size() + 2);
    const auto cover = [&](std::uint64_t first, std::uint64_t length) {
        if (first >= end) return;
        ranges.emplace_back(first, first + std::min(length, end - first));  // no overflow: length is cut first
    };
    cover(0, kHeaderSize);
    cover(kTableStart, kTableValueSize * dataBin.recordPositions.size());
    const DataBinHeader header = dataBin.header();
    for (std::size_t i = 0; i < dataBin.entries.size(); ++i) {
        cover(dataBin.recordPositions[i], kEntrySize);
        cover(dataPosFor(header, dataBin.entries[i]), dataBin.entries[i].storedSize);
    }
    std::sort(ranges.begin(), ranges.end());
    std::uint64_t used = 0;
    std::uint64_t coveredTo = 0;  // everything before it is counted
    for (const auto& [first, last] : ranges) {
        const std::uint64_t from = std::max(first, coveredTo);
        if (last > from) used += last - from;
        coveredTo = std::max(coveredTo, last);
    }
    return end - used;
}

}  // namespace databin
