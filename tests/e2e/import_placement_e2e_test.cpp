// Where the import and the folder import put an entry's new bytes when its old bytes end the
// archive but are not its own alone: bytes another record also uses, or bytes that reach back
// over the records, the offset table or the header. The new bytes then go after the end, and
// every other entry reads as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"
#include "support/unpack_tool.h"

namespace {

using archive_builder::Bytes;
using archive_builder::putU32le;
using archive_builder::putU64le;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::Tree;

constexpr const char* kArchive = "archive.bin";
constexpr std::uint32_t kLast = 2;  // the entry whose old bytes end the archive

// Points the record at `recordPos` at `length` bytes stored as they are at `dataPos` (the bases
// are zero, so dataOffset is the position itself).
void pointRecord(Bytes& archive, std::uint64_t recordPos, std::uint64_t dataPos, std::uint32_t length) {
    putU64le(archive, recordPos, dataPos);
    putU32le(archive, recordPos + 8, length);   // size
    putU32le(archive, recordPos + 12, length);  // storedSize
}

struct Case {
    const char* what;
    std::function<void(Bytes& archive, const archive_builder::Placement& placement)> patch;
};

const Case kCases[] = {
    {"another record uses all of its bytes",
     [](Bytes& archive, const archive_builder::Placement& at) {
         pointRecord(archive, at.recordPos[0], at.dataPos[kLast], 300);
     }},
    {"another record uses its last byte",
     [](Bytes& archive, const archive_builder::Placement& at) {
         pointRecord(archive, at.recordPos[0], archive.size() - 1, 1);
     }},
    {"its bytes reach back over the records and the other entries' bytes",
     [](Bytes& archive, const archive_builder::Placement& at) {
         pointRecord(archive, at.recordPos[kLast], at.recordPos[0],
                     static_cast<std::uint32_t>(archive.size() - at.recordPos[0]));
     }},
    {"its bytes start in the offset table",
     [](Bytes& archive, const archive_builder::Placement& at) {
         pointRecord(archive, at.recordPos[kLast], 0x30, static_cast<std::uint32_t>(archive.size() - 0x30));
     }},
    {"its bytes start in the header",
     [](Bytes& archive, const archive_builder::Placement& at) {
         pointRecord(archive, at.recordPos[kLast], 0, static_cast<std::uint32_t>(archive.size()));
     }},
};

// Three entries stored as they are, the last one's 300 bytes ending the file, then `patch`ed.
Bytes archiveFor(const Case& c, archive_builder::Placement& placement) {
    archive_builder::ArchiveBuilder builder;
    builder.add(archive_builder::storedEntry(Bytes(100, 0xA0)));
    builder.add(archive_builder::storedEntry(Bytes(200, 0xB0)));
    builder.add(archive_builder::storedEntry(Bytes(300, 0xC0)));
    Bytes archive = builder.build(&placement);
    c.patch(archive, placement);
    return archive;
}

struct Prepared {
    Bytes archive;
    std::uint64_t recordPos;  // of the entry that is replaced
    Tree tree;                // the archive unpacked, left in "_outData/"
};

// Writes the archive of `c` and unpacks it.
Prepared prepare(const Case& c) {
    archive_builder::Placement placement;
    Prepared prepared{archiveFor(c, placement), 0, {}};
    prepared.recordPos = placement.recordPos[kLast];
    writeFile(kArchive, prepared.archive);
    prepared.tree = test_support::unpackWithTool(kArchive).tree;
    return prepared;
}

// The archive after the update must be the old one with the entry's record rewritten and the
// new bytes after the old end; every other entry unpacks as before, the entry as `newContent`.
void expectAppended(const Prepared& prepared, const Bytes& newContent) {
    const Bytes& before = prepared.archive;
    const std::uint64_t recordPos = prepared.recordPos;
    const Bytes after = readFile(kArchive).value();
    const Bytes stored = archive_builder::zlibCompress(newContent);
    ASSERT_EQ(after.size(), before.size() + stored.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i >= recordPos && i < recordPos + 32) continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), after.begin() + static_cast<std::ptrdiff_t>(before.size())));
    std::filesystem::remove_all("_outData");
    Tree expected = prepared.tree;
    expected["0002.dat"] = newContent;
    EXPECT_EQ(test_support::unpackWithTool(kArchive).tree, expected);
}

TEST(ImportPlacementE2E, TheImportAppendsWhenTheOldBytesAreNotTheEntrysAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const Prepared before = prepare(c);
        const Bytes newContent = test_support::compressibleContent(5, 4000);
        writeFile("new.bin", newContent);
        const test_support::ToolRun run = runTool({"ngpcImport", "new.bin", kArchive, "2"});
        EXPECT_EQ(run.output, toolLines("Info: dat size = 4000\n\nSuccess!!\n\n"));
        expectAppended(before, newContent);
    }
}

TEST(ImportPlacementE2E, TheFolderImportAppendsWhenTheOldBytesAreNotTheEntrysAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const Prepared before = prepare(c);
        const Bytes newContent = test_support::compressibleContent(6, 4000);
        writeFile("_outData/0002.dat", newContent);
        const test_support::ToolRun run = runTool({"ngpcImportDir", "_outData", kArchive});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        const std::string summary = toolLines("Replaced 1, unchanged 2, skipped 0.\n");
        EXPECT_TRUE(run.output.ends_with(summary)) << run.output;
        expectAppended(before, newContent);
    }
}

// The rule itself is unchanged where the old bytes are the entry's alone: over them.
TEST(ImportPlacementE2E, TheLastEntrysOwnBytesAreStillWrittenOver) {
    ScratchDir dir;
    archive_builder::Placement placement;
    const Bytes before = archiveFor({"as built", [](Bytes&, const archive_builder::Placement&) {}}, placement);
    writeFile(kArchive, before);
    const Bytes newContent = test_support::compressibleContent(5, 4000);
    writeFile("new.bin", newContent);
    const test_support::ToolRun run = runTool({"ngpcImport", "new.bin", kArchive, "2"});
    EXPECT_EQ(run.output, toolLines("Info: dat size = 4000\n\nSuccess!!\n\n"));
    EXPECT_EQ(readFile(kArchive).value().size(),
              placement.dataPos[kLast] + archive_builder::zlibCompress(newContent).size());
}

}  // namespace
