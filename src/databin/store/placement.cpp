// The placement rule of an update's new bytes.
#include "databin/store/placement.h"

#include <algorithm>

namespace databin {
namespace {

// True when any byte of the index, or of another entry's stored bytes, lies at `from` or after.
bool keptBytesFrom(const DataBin& dataBin, std::uint32_t destFileId, std::uint64_t from) {
    const std::uint64_t tableEnd = kTableStart + std::uint64_t{kTableValueSize} * dataBin.entries.size();
    if (from < std::min<std::uint64_t>(std::max<std::uint64_t>(kHeaderSize, tableEnd), dataBin.archiveSize)) {
        return true;
    }
    const DataBinHeader header = dataBin.header();
    for (std::uint32_t i = 0; i < dataBin.entries.size(); ++i) {
        const std::uint64_t recordPos = dataBin.recordPositions[i];
        if (recordPos < dataBin.archiveSize && recordPos + kEntrySize > from) return true;
        if (i == destFileId) continue;
        const std::uint64_t inFile = storedInFile(dataBin, header, dataBin.entries[i]);
        if (inFile > 0 && dataPosFor(header, dataBin.entries[i]) + inFile > from) return true;
    }
    return false;
}

}  // namespace

std::uint64_t chooseWritePos(std::uint64_t start, std::uint32_t storedSize, std::uint64_t archiveSize) {
    // Old bytes lying wholly past the end of a damaged archive are not there to overwrite;
    // writing at their claimed position would put a hole of any length before the new bytes.
    if (start > archiveSize) return archiveSize;
    const std::uint64_t end = start + storedSize;
    return end < archiveSize ? archiveSize : start;
}

std::uint64_t placementFor(const DataBin& dataBin, std::uint32_t destFileId) {
    const DataBinEntry& entry = dataBin.entries[destFileId];
    const std::uint64_t pos =
        chooseWritePos(dataPosFor(dataBin.header(), entry), entry.storedSize, dataBin.archiveSize);
    if (pos == dataBin.archiveSize || !keptBytesFrom(dataBin, destFileId, pos)) return pos;
    return dataBin.archiveSize;
}

}  // namespace databin
