// Where everything goes when an archive is rewritten without the bytes no entry uses: the kept
// front of the file, and each run of live stored bytes moved down behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "databin/format/index.h"

namespace databin {

// Stored bytes are never aligned to more than this: a CD sector, the largest unit a game is
// likely to read entries by.
constexpr std::uint64_t kMaxAlignment = 2048;

// A run of stored bytes that one or more entries use, copied as one piece.
struct Extent {
    std::uint64_t oldPos = 0;
    std::uint64_t newPos = 0;
    std::uint64_t length = 0;
};

struct CompactPlan {
    // [0, keptSize) is copied as it is: the header, the offset table, every record and any
    // stored bytes among them, each at its old position. Only the records' dataOffset changes.
    std::uint64_t keptSize = 0;
    std::vector<Extent> extents;            // behind the kept front, in file order
    std::vector<std::uint64_t> newDataPos;  // per entry, in table order
    std::uint64_t alignment = 1;            // every new data position is a multiple of it
    std::uint64_t newSize = 0;

    // True when the compacted archive would be the old one, byte for byte.
    bool changesNothing(std::uint64_t archiveSize) const;
};

// The largest power of two up to kMaxAlignment that divides every one of `positions`.
std::uint64_t commonAlignment(const std::vector<std::uint64_t>& positions);

// Plans the rewrite of the archive `dataBin` was loaded from. Every record and every entry's
// stored bytes must lie inside the file. Entries whose stored bytes overlap keep sharing them:
// overlapping ranges merge into one extent, and each entry keeps its offset inside it. Each
// extent starts at the next multiple of the common alignment of all entries' data positions, so
// that alignment is kept; the file ends at a multiple of it too when the old one did. An entry
// whose storedSize is 0 keeps its data position, which may lie anywhere. So does an entry whose
// record's dataOffset lies over bytes kept as they are (the header, the offset table, another
// record, stored bytes in the front), and every byte before its extent: the front grows to it.
CompactPlan planCompaction(const DataBin& dataBin);

}  // namespace databin
