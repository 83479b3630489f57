// Laying out archives with unused bytes, and reading their record fields back.
#include "support/laid_out_archive.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {

using archive_builder::Bytes;

// Has ArchiveBuilder write an archive whose entries carry no bytes, so that its size is the end of
// the records, then copies each entry's bytes to its chosen position. `dataPos` needs one position
// per entry.
LaidOutArchive layOut(const std::vector<archive_builder::Entry>& entries, const std::vector<std::uint64_t>& dataPos,
                      std::uint32_t tableBase, std::uint32_t dataBase) {
    archive_builder::ArchiveBuilder builder;
    builder.tableBase(tableBase).dataBase(dataBase);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        archive_builder::Entry record = entries[i];
        // Fixed before `stored` is cleared, or the record would say 0.
        record.storedSize = record.storedSize.value_or(static_cast<std::uint32_t>(record.stored.size()));
        // Replaces any offset the entry brought: 0x200 with bases 0x100 and 0x10 gives 0xF0.
        record.dataOffset = dataPos[i] - dataBase - tableBase;
        record.stored.clear();  // placed below, at its own position
        builder.add(record);
    }
    archive_builder::Placement placement;
    LaidOutArchive archive;
    archive.bytes = builder.build(&placement);
    archive.recordPos = placement.recordPos;
    archive.indexEnd = archive.bytes.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (dataPos[i] < archive.indexEnd) throw std::invalid_argument("stored bytes among the records");
        const std::uint64_t end = dataPos[i] + entries[i].stored.size();
        // Only ever grows, so positions may come in any order.
        if (archive.bytes.size() < end) archive.bytes.resize(end, 0xDD);
        std::copy(entries[i].stored.begin(), entries[i].stored.end(),
                  archive.bytes.begin() + static_cast<std::ptrdiff_t>(dataPos[i]));
    }
    return archive;
}

std::uint32_t readU32At(const Bytes& archive, std::uint64_t pos) {
    std::uint32_t value = 0;
    // Goes from the highest byte down: 78 56 34 12 reads as 0x12345678. Reading past the end
    // throws.
    for (int b = 3; b >= 0; --b) value = value << 8 | archive.at(pos + b);
    return value;
}

std::uint64_t readU64At(const Bytes& archive, std::uint64_t pos) {
    return std::uint64_t{readU32At(archive, pos + 4)} << 32 | readU32At(archive, pos);
}

}  // namespace test_support
