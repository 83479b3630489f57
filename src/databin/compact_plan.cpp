// Planning a compaction: merging the live stored ranges into extents and packing them.
#include "databin/compact_plan.h"

#include <algorithm>
#include <numeric>

namespace databin {
namespace {

std::uint64_t alignUp(std::uint64_t pos, std::uint64_t alignment) {
    return (pos + alignment - 1) / alignment * alignment;
}

// The end of the header, the offset table and every record, and never past the end of the file
// (a file shorter than the header loads with no entries and is kept whole).
std::uint64_t indexEnd(const DataBin& dataBin) {
    std::uint64_t end = kTableStart + std::uint64_t{kTableValueSize} * dataBin.entries.size();
    for (const std::uint32_t recordPos : dataBin.recordPositions) end = std::max(end, std::uint64_t{recordPos} + kEntrySize);
    return std::min(end, dataBin.archiveSize);
}

// Entry numbers in the order of their data positions.
std::vector<std::uint32_t> entriesInFileOrder(const std::vector<std::uint64_t>& dataPos) {
    std::vector<std::uint32_t> order(dataPos.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return dataPos[a] < dataPos[b]; });
    return order;
}

}  // namespace

bool CompactPlan::changesNothing(std::uint64_t archiveSize) const {
    return newSize == archiveSize &&
           std::all_of(extents.begin(), extents.end(), [](const Extent& e) { return e.newPos == e.oldPos; });
}

std::uint64_t commonAlignment(const std::vector<std::uint64_t>& positions) {
    std::uint64_t alignment = kMaxAlignment;
    for (const std::uint64_t pos : positions) {
        while (pos % alignment != 0) alignment /= 2;
    }
    return alignment;
}

CompactPlan planCompaction(const DataBin& dataBin) {
    const DataBinHeader header = dataBin.header();
    std::vector<std::uint64_t> dataPos;
    dataPos.reserve(dataBin.entries.size());
    for (const DataBinEntry& entry : dataBin.entries) dataPos.push_back(dataPosFor(header, entry));

    CompactPlan plan;
    plan.alignment = commonAlignment(dataPos);
    plan.keptSize = indexEnd(dataBin);
    plan.newDataPos.resize(dataPos.size());

    // Merge the ranges into extents. Ranges that merely touch merge too: they lay side by side
    // and stay so. An extent that starts inside the kept front stays where it is, and the front
    // grows to its end. An empty entry uses no byte: it stays where it is too, wherever that is
    // (past the end of the file, say), so that it alone never makes the archive rewritten.
    std::vector<std::uint64_t> extentOf(dataPos.size());  // index into plan.extents, or ~0 for in place
    constexpr std::uint64_t kInPlace = ~std::uint64_t{0};
    for (const std::uint32_t i : entriesInFileOrder(dataPos)) {
        const std::uint64_t pos = dataPos[i];
        const std::uint64_t end = pos + dataBin.entries[i].storedSize;
        if (end == pos) {
            extentOf[i] = kInPlace;
        } else if (pos < plan.keptSize) {
            plan.keptSize = std::max(plan.keptSize, end);
            extentOf[i] = kInPlace;
        } else if (!plan.extents.empty() && pos <= plan.extents.back().oldPos + plan.extents.back().length) {
            Extent& last = plan.extents.back();
            last.length = std::max(last.length, end - last.oldPos);
            extentOf[i] = plan.extents.size() - 1;
        } else {
            plan.extents.push_back(Extent{pos, 0, end - pos});
            extentOf[i] = plan.extents.size() - 1;
        }
    }

    // Pack the extents behind the front. Each moves down or stays: its old position is a multiple
    // of the alignment at or after where the one before it now ends.
    std::uint64_t cursor = plan.keptSize;
    for (Extent& extent : plan.extents) {
        extent.newPos = alignUp(cursor, plan.alignment);
        cursor = extent.newPos + extent.length;
    }
    const std::uint64_t endAlignment = commonAlignment({dataBin.archiveSize, plan.alignment});
    plan.newSize = alignUp(cursor, endAlignment);

    for (std::size_t i = 0; i < dataPos.size(); ++i) {
        if (extentOf[i] == kInPlace) {
            plan.newDataPos[i] = dataPos[i];
        } else {
            const Extent& extent = plan.extents[extentOf[i]];
            plan.newDataPos[i] = extent.newPos + (dataPos[i] - extent.oldPos);
        }
    }
    return plan;
}

}  // namespace databin
