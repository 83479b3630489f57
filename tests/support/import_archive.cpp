// The import tests' starting archive and expected results.
#include "support/import_archive.h"

#include "archive_builder/sample_archive.h"

namespace test_support {

using archive_builder::Bytes;

// Turns seeded and fixed contents into entries, lets ArchiveBuilder lay them out, and keeps
// contents, bytes and placement together in one ImportArchive. The prediction then edits a copy of
// those bytes, finding the record through the placement that the build saved.
Bytes compressibleContent(std::uint64_t seed, std::size_t length) {
    archive_builder::Rng rng(seed);
    return archive_builder::gameLikeContent(rng, length);
}

Bytes incompressibleContent(std::uint64_t seed, std::size_t length) {
    archive_builder::Rng rng(seed);
    return archive_builder::noiseContent(rng, length);
}

ImportArchive importArchive() {
    ImportArchive archive;
    archive.contents = {
        compressibleContent(1, 3000),
        archive_builder::textBytes("entry one, stored as it is"),
        archive_builder::modelContent("crate", 0x200),
        compressibleContent(4, 400),
    };
    archive_builder::ArchiveBuilder builder;
    builder.tableBase(ImportArchive::kTableBase).dataBase(ImportArchive::kDataBase).recordsReversed();
    for (std::uint32_t i = 0; i < ImportArchive::kEntryCount; ++i) {
        archive_builder::Entry entry = i == 1 ? archive_builder::storedEntry(archive.contents[i])
                                              : archive_builder::compressedEntry(archive.contents[i]);
        for (std::size_t b = 0; b < entry.tailBytes.size(); ++b) {
            // Entry 0 gets 0x01 to 0x10 and entry 3 gets 0xC1 to 0xD0: all 64 values differ, so a
            // swapped or overwritten tail shows.
            entry.tailBytes[b] = static_cast<std::uint8_t>(0x40 * i + b + 1);
        }
        builder.add(entry);
    }
    archive.bytes = builder.build(&archive.placement);
    return archive;
}

Bytes expectedAfterImport(const ImportArchive& before, std::uint32_t entryNumber, std::uint64_t pos,
                          const Bytes& stored, std::uint32_t size) {
    Bytes after = before.bytes;
    // Cuts a longer file at `pos` and zero-fills a shorter one, so `pos` must lie past the
    // records.
    after.resize(pos, 0);
    after.insert(after.end(), stored.begin(), stored.end());
    const std::size_t recordPos = before.placement.recordPos.at(entryNumber);
    // Wraps in 64 bits: 0xC0 - 0x1000 - 0x20 gives 2^64 - 0xF60, and adding both bases leads back
    // to 0xC0.
    archive_builder::putU64le(after, recordPos, pos - ImportArchive::kDataBase - ImportArchive::kTableBase);
    archive_builder::putU32le(after, recordPos + 8, size);
    archive_builder::putU32le(after, recordPos + 12, static_cast<std::uint32_t>(stored.size()));
    return after;
}

}  // namespace test_support
