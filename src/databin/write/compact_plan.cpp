// Planning a compaction: merging the live stored ranges into extents and packing them.
#include "databin/write/compact_plan.h"

#include <algorithm>
#include <numeric>

namespace databin {
namespace {

constexpr std::uint64_t kInPlace = ~std::uint64_t{0};  // an entry's extent index when its bytes stay

std::uint64_t alignUp(std::uint64_t pos, std::uint64_t alignment) {
    return (pos + alignment - 1) / alignment * alignment;
}

std::uint64_t tableEnd(const DataBin& dataBin) {
    return kTableStart + std::uint64_t{kTableValueSize} * dataBin.entries.size();
}

// The end of the header, the offset table and every record, and never past the end of the file
// (a file shorter than the header loads with no entries and is kept whole).
std::uint64_t indexEnd(const DataBin& dataBin) {
    std::uint64_t end = tableEnd(dataBin);
    for (const std::uint32_t recordPos : dataBin.recordPositions)
        end = std::max(end, std::uint64_t{recordPos} + kEntrySize);
    return std::min(end, dataBin.archiveSize);
}

// Entry numbers in the order of their data positions.
std::vector<std::uint32_t> entriesInFileOrder(const std::vector<std::uint64_t>& dataPos) {
    std::vector<std::uint32_t> order(dataPos.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return dataPos[a] < dataPos[b]; });
    return order;
}

// A plan whose front, copied as it is, runs to `keptSize` at least; `extentOf` gets each
// entry's extent, or kInPlace.
CompactPlan layOut(const DataBin& dataBin, const std::vector<std::uint64_t>& dataPos, std::uint64_t keptSize,
                   std::vector<std::uint64_t>& extentOf) {
    CompactPlan plan;
    plan.alignment = commonAlignment(dataPos);
    plan.keptSize = keptSize;
    plan.newDataPos.resize(dataPos.size());

    // Merge the ranges into extents. Ranges that merely touch merge too: they lay side by side
    // and stay so. An extent that starts inside the kept front stays where it is, and the front
    // grows to its end. An empty entry uses no byte: it stays where it is too, wherever that is
    // (past the end of the file, say), so that it alone never makes the archive rewritten.
    extentOf.assign(dataPos.size(), kInPlace);
    for (const std::uint32_t i : entriesInFileOrder(dataPos)) {
        const std::uint64_t pos = dataPos[i];
        const std::uint64_t end = pos + dataBin.entries[i].storedSize;
        if (end == pos) continue;
        if (pos < plan.keptSize) {
            plan.keptSize = std::max(plan.keptSize, end);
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

// Sorted, disjoint byte ranges [first, second), and whether a range shares a byte with one.
class Ranges {
public:
    void add(std::uint64_t pos, std::uint64_t end) { ranges_.emplace_back(pos, end); }
    void seal() {
        std::sort(ranges_.begin(), ranges_.end());
        std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
        for (const auto& range : ranges_) {
            if (!merged.empty() && range.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, range.second);
            } else {
                merged.push_back(range);
            }
        }
        ranges_ = std::move(merged);
    }
    bool overlaps(std::uint64_t pos, std::uint64_t end) const {
        const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), pos,
                                            [](std::uint64_t p, const auto& range) { return p < range.second; });
        return after != ranges_.end() && after->first < end;
    }

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
};

// How far the front must reach so that no record's new dataOffset is written over bytes that
// are kept as they are: the header, the offset table, another record (one at the same position
// is the same record), or stored bytes in the front. The end of the furthest extent holding an
// entry whose record lies so, or 0 when there is none; that entry then stays in place.
std::uint64_t frontForRecordPatches(const DataBin& dataBin, const std::vector<std::uint64_t>& dataPos,
                                    const CompactPlan& plan, const std::vector<std::uint64_t>& extentOf) {
    Ranges kept;
    kept.add(0, tableEnd(dataBin));
    for (std::size_t i = 0; i < dataPos.size(); ++i) {
        if (extentOf[i] == kInPlace && dataBin.entries[i].storedSize != 0) {
            kept.add(dataPos[i], dataPos[i] + dataBin.entries[i].storedSize);
        }
    }
    kept.seal();
    std::vector<std::uint64_t> recordPos(dataBin.recordPositions.begin(), dataBin.recordPositions.end());
    std::sort(recordPos.begin(), recordPos.end());
    recordPos.erase(std::unique(recordPos.begin(), recordPos.end()), recordPos.end());

    std::uint64_t front = 0;
    for (std::size_t i = 0; i < dataPos.size(); ++i) {
        if (plan.newDataPos[i] == dataPos[i]) continue;
        const std::uint64_t field = std::uint64_t{dataBin.recordPositions[i]} + kDataOffsetField;
        // Records starting within (field - kEntrySize, field + 8) share a byte with the field.
        const auto near =
            std::lower_bound(recordPos.begin(), recordPos.end(), field + 1 > kEntrySize ? field + 1 - kEntrySize : 0);
        bool hit = kept.overlaps(field, field + 8);
        for (auto other = near; !hit && other != recordPos.end() && *other < field + 8; ++other) {
            hit = *other != dataBin.recordPositions[i];
        }
        if (hit) {
            const Extent& extent = plan.extents[extentOf[i]];
            front = std::max(front, extent.oldPos + extent.length);
        }
    }
    return front;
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

    // Each round that finds a record in the way keeps more of the file in front, until none is.
    std::vector<std::uint64_t> extentOf;
    std::uint64_t keptSize = indexEnd(dataBin);
    for (;;) {
        CompactPlan plan = layOut(dataBin, dataPos, keptSize, extentOf);
        const std::uint64_t front = frontForRecordPatches(dataBin, dataPos, plan, extentOf);
        if (front <= plan.keptSize) return plan;
        keptSize = front;
    }
}

}  // namespace databin
