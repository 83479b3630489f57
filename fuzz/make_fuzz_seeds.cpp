// make_fuzz_seeds DIR: writes the seed corpora of the fuzz targets into DIR/unpack, DIR/list, DIR/find,
// DIR/import, DIR/cli, DIR/compact and DIR/import_dir: small sound archives of every kind of
// entry, the same archives damaged and cut short, archives with bytes no entry uses, files to
// put back, and command lines. Kept small (a few KiB) so that mutations stay fast.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::compressedEntry;
using archive_builder::modelContent;
using archive_builder::storedEntry;

struct Seed {
    std::string name;
    Bytes bytes;
};

using archive_builder::textBytes;

ArchiveBuilder mixedArchive() {
    ArchiveBuilder builder;
    builder.add(compressedEntry(modelContent("body", 0x180)));  // a model ...
    builder.add(compressedEntry(Bytes(400, 'L')));              // ... and its companion
    builder.add(storedEntry(textBytes("stored as it is")));
    builder.add(compressedEntry(textBytes(std::string(200, 'z') + "tail")));
    builder.add(storedEntry({}));  // an empty entry
    return builder;
}

std::vector<Seed> archiveSeeds() {
    std::vector<Seed> seeds;
    const Bytes mixed = mixedArchive().build();
    seeds.push_back({"mixed", mixed});
    seeds.push_back({"mixed-bases-reversed",
                     mixedArchive().tableBase(0x40).dataBase(0x10).recordsReversed().dataReversed().build()});
    seeds.push_back({"empty-file", {}});
    seeds.push_back({"header-only", ArchiveBuilder().build()});
    for (std::size_t length : {std::size_t{0x22}, std::size_t{0x32}, mixed.size() / 2, mixed.size() - 3}) {
        seeds.push_back({"mixed-cut-at-" + std::to_string(length),
                         Bytes(mixed.begin(), mixed.begin() + static_cast<long>(length))});
    }

    ArchiveBuilder models;
    models.add(compressedEntry(modelContent("first", 0x100)));
    models.add(compressedEntry(modelContent("second/\\name16bytes", 0x100)));  // model after model, separators
    models.add(storedEntry(Bytes(0x60, 'c')));
    models.add(storedEntry(modelContent(" blank", 0x60)));  // not a model: blank name
    seeds.push_back({"models", models.build()});

    ArchiveBuilder odd;
    archive_builder::Entry longer = storedEntry(textBytes("stored bytes longer than size"));
    longer.size = 6;
    odd.add(longer);
    archive_builder::Entry bigClaim = compressedEntry(Bytes(1000, 'x'));
    bigClaim.size = 0x7FFFFFFF;  // claims far more than its stream holds
    odd.add(bigClaim);
    archive_builder::Entry badSum = compressedEntry(Bytes(500, 'y'));
    badSum.stored.back() ^= 1;
    odd.add(badSum);
    archive_builder::Entry farAway = storedEntry(textBytes("nowhere"));
    farAway.dataOffset = 0xFFFFFFF0ull;
    odd.add(farAway);
    seeds.push_back({"odd-entries", odd.trailing(Bytes(16, 0xEE)).build()});

    ArchiveBuilder many;
    for (int i = 0; i < 101; ++i) many.add(storedEntry(Bytes{static_cast<std::uint8_t>(i)}));
    seeds.push_back({"progress-101-entries", many.build()});

    archive_builder::SampleOptions options;
    options.entryCount = 12;
    options.meanEntrySize = 150;
    seeds.push_back({"sample-12-entries", archive_builder::sampleArchive(options).build()});
    return seeds;
}

// The record of entry `entry` made to name `stored`, appended to the archive, as an import of an
// entry that does not end the archive leaves it: its old stored bytes are then unused.
Bytes withEntryAppended(Bytes archive, const archive_builder::Placement& placement, std::size_t entry,
                        const archive_builder::Entry& moved) {
    const std::size_t record = placement.recordPos[entry];
    archive_builder::putU64le(archive, record, archive.size());  // both bases are zero
    archive_builder::putU32le(archive, record + 8, moved.size);
    archive_builder::putU32le(archive, record + 12, static_cast<std::uint32_t>(moved.stored.size()));
    archive.insert(archive.end(), moved.stored.begin(), moved.stored.end());
    return archive;
}

// The record of entry `to` made a copy of entry `from`'s, so that both name one stream and
// `to`'s own stored bytes are unused.
Bytes withSharedStream(Bytes archive, const archive_builder::Placement& placement, std::size_t from, std::size_t to) {
    std::copy_n(archive.begin() + static_cast<long>(placement.recordPos[from]), 16,
                archive.begin() + static_cast<long>(placement.recordPos[to]));
    return archive;
}

// Sound archives with bytes to reclaim, then every archive seed.
std::vector<Seed> compactSeeds(const std::vector<Seed>& archives) {
    std::vector<Seed> seeds;
    archive_builder::Placement placement;
    const Bytes mixed = mixedArchive().build(&placement);
    seeds.push_back({"mixed-trailing-bytes", mixedArchive().trailing(Bytes(100, 0xEE)).build()});
    seeds.push_back(
        {"mixed-entry-1-imported", withEntryAppended(mixed, placement, 1, compressedEntry(Bytes(500, 'N')))});
    seeds.push_back({"mixed-entry-2-imported-twice",
                     withEntryAppended(withEntryAppended(mixed, placement, 2, storedEntry(textBytes("first"))),
                                       placement, 2, storedEntry(textBytes("second")))});
    seeds.push_back({"mixed-entries-1-and-3-share-a-stream", withSharedStream(mixed, placement, 1, 3)});
    archive_builder::Placement reversedPlacement;
    const Bytes reversed = mixedArchive().tableBase(0x40).dataBase(0x10).dataReversed().build(&reversedPlacement);
    seeds.push_back({"reversed-entries-0-and-1-share-a-stream", withSharedStream(reversed, reversedPlacement, 0, 1)});
    seeds.insert(seeds.end(), archives.begin(), archives.end());
    return seeds;
}

Bytes importDirInput(std::vector<fuzz_inputs::FolderFile> files, const Bytes& archive) {
    return fuzz_inputs::encodeImportDirInput({std::move(files), archive});
}

// One or two files for the mixed archive's entries (named as the unpack names them, or not),
// then one file changed by a byte for every archive seed.
std::vector<Seed> importDirSeeds(const std::vector<Seed>& archives) {
    constexpr std::uint8_t kDat = 0, kModel = 1, kCompanion = 2, kNotAnEntry = 3, kAsUnpacked = 4;
    const Bytes edit = textBytes(" edited");
    const Bytes mixed = mixedArchive().build();
    std::vector<Seed> seeds = {
        {"mixed-entry-1-new", importDirInput({{1, kCompanion, textBytes(std::string(300, 'n') + "new")}}, mixed)},
        {"mixed-entry-2-edited", importDirInput({{2, kDat | kAsUnpacked, edit}}, mixed)},
        {"mixed-last-entry-in-place", importDirInput({{4, kDat, textBytes("ends the archive")}}, mixed)},
        {"mixed-model-unchanged-entry-3-edited",
         importDirInput({{0, kModel | kAsUnpacked, {}}, {3, kDat | kAsUnpacked, edit}}, mixed)},
        {"mixed-entries-3-and-4-new", importDirInput({{3, kDat, edit}, {4, kDat, Bytes(200, 'x')}}, mixed)},
        {"mixed-two-files-one-entry", importDirInput({{1, kDat, edit}, {1, kCompanion, edit}}, mixed)},
        {"mixed-not-an-entry-and-no-such-entry", importDirInput({{1, kNotAnEntry, edit}, {9, kDat, edit}}, mixed)},
    };
    for (const Seed& archive : archives) {
        seeds.push_back(
            {archive.name + "-entry-1-edited", importDirInput({{1, kDat | kAsUnpacked, edit}}, archive.bytes)});
    }
    return seeds;
}

Bytes importInput(std::uint32_t destFileId, const Bytes& newFile, const Bytes& archive) {
    return fuzz_inputs::encodeImportInput({destFileId, newFile, archive});
}

std::vector<Seed> importSeeds(const std::vector<Seed>& archives) {
    std::vector<Seed> seeds;
    const Bytes newFile = textBytes(std::string(300, 'r') + "replacement");
    for (const Seed& archive : archives) {
        seeds.push_back({archive.name + "-entry-0", importInput(0, newFile, archive.bytes)});
        seeds.push_back({archive.name + "-entry-4-empty-file", importInput(4, {}, archive.bytes)});
    }
    const Bytes mixed = mixedArchive().build();
    seeds.push_back({"mixed-last-entry-noise", importInput(4, textBytes("\x01\xfe\x77 incompressible"), mixed)});
    seeds.push_back({"mixed-id-too-big", importInput(5, newFile, mixed)});
    seeds.push_back({"mixed-id-max", importInput(0xFFFFFFFF, newFile, mixed)});
    return seeds;
}

std::vector<Seed> cliSeeds() {
    const std::string z(1, '\0');
    std::vector<Seed> seeds;
    for (const std::string& line :
         {"ngpcUnpack" + z + "a", "NgPcUnPaCk" + z + "a" + z + "extra", std::string("ngpcUnpack"),
          "ngpcUnpack" + z + "missing", "ngpcUnpackX" + z + "a", "ngpcImport" + z + "n" + z + "a" + z + "1",
          "ngpcImport" + z + "n" + z + "a" + z + "-1", "ngpcImport" + z + "n" + z + "a",
          "NGPCIMPORT" + z + "a" + z + "a" + z + "12abc", std::string()}) {
        seeds.push_back({"words-" + std::to_string(seeds.size()), textBytes(line)});
    }
    return seeds;
}

bool writeAll(const fs::path& dir, const std::vector<Seed>& seeds) {
    fs::create_directories(dir);
    for (const Seed& seed : seeds) {
        if (!archive_builder::writeFile((dir / seed.name).string(), seed.bytes)) return false;
    }
    return true;
}

// Find inputs: a flags byte and a needle-picking byte before each archive, some ignoring case,
// some on two threads, needles of one to eight bytes.
std::vector<Seed> findSeeds(const std::vector<Seed>& archives) {
    std::vector<Seed> seeds;
    std::uint8_t flags = 0;
    for (const Seed& archive : archives) {
        Seed seed{"find-" + archive.name, {flags, static_cast<std::uint8_t>(flags * 37 + 5)}};
        seed.bytes.insert(seed.bytes.end(), archive.bytes.begin(), archive.bytes.end());
        seeds.push_back(std::move(seed));
        flags = static_cast<std::uint8_t>((flags + 9) & 0x1F);
    }
    return seeds;
}

}  // namespace

// Seeds of the diff target: an archive against itself, and against a copy whose last bytes
// differ (see diff_fuzzer.cpp for the input's form).
std::vector<Seed> diffSeeds(const std::vector<Seed>& archives) {
    std::vector<Seed> seeds;
    for (const Seed& archive : archives) {
        const std::size_t size = archive.bytes.size();
        if (size >= 0xFFFF) continue;
        const std::size_t kept = size > 16 ? size - 16 : 0;
        Bytes same = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                      static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
        same.insert(same.end(), archive.bytes.begin(), archive.bytes.end());
        Bytes edited = same;
        edited[2] = static_cast<std::uint8_t>(kept);
        edited[3] = static_cast<std::uint8_t>(kept >> 8);
        for (std::size_t i = kept; i < size; ++i) edited.push_back(static_cast<std::uint8_t>(archive.bytes[i] ^ 0x5A));
        seeds.push_back({archive.name + "-same", same});
        seeds.push_back({archive.name + "-last-bytes-edited", edited});
    }
    return seeds;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    const std::vector<Seed> archives = archiveSeeds();
    if (!writeAll(dir / "unpack", archives) || !writeAll(dir / "list", archives) ||
        !writeAll(dir / "preview", archives) || !writeAll(dir / "find", findSeeds(archives)) ||
        !writeAll(dir / "import", importSeeds(archives)) || !writeAll(dir / "cli", cliSeeds()) ||
        !writeAll(dir / "compact", compactSeeds(archives)) || !writeAll(dir / "import_dir", importDirSeeds(archives)) ||
        !writeAll(dir / "diff", diffSeeds(archives))) {
        std::fprintf(stderr, "can't write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
