// Entries too large to be read whole are compared, extracted and backed up in pieces: a
// difference on either side of a piece's edge, a length one byte off, and a large entry against
// a small one all show exactly as they do for entries read whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "databin/format/entry_reader.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
namespace fs = std::filesystem;

// Past the limit of a whole read, with a piece and a half beyond it: several pieces and a short last one.
const std::size_t kLargeSize = databin::kWholeReadLimit + databin::kContentPieceSize * 3 / 2;

Bytes largeContent(std::size_t size = kLargeSize) {
    Bytes content(size);
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 11));
    return content;
}

Bytes flipped(Bytes content, std::size_t at) {
    content[at] ^= 0x5a;
    return content;
}

// Three entries: a short one, `middle`, a short one; `compressed` stores the middle one as a stream.
Bytes archiveWith(const Bytes& middle, bool compressed = false) {
    ArchiveBuilder builder;
    builder.add(storedEntry(textBytes("head")));
    builder.add(compressed ? archive_builder::compressedEntry(middle, 1) : storedEntry(middle));
    builder.add(storedEntry(textBytes("tail")));
    return builder.build();
}

std::string sizes(const Bytes& oldContent, const Bytes& newContent) {
    std::string text = "(";
    text += std::to_string(oldContent.size()) + " -> " + std::to_string(newContent.size()) + ")";
    return text;
}

TEST(LargeEntryPieces, TheDiffFindsEveryDifferenceAndExtractsTheNewContentWhole) {
    const Bytes base = largeContent();
    const std::size_t piece = databin::kContentPieceSize;
    Bytes shorter = base;
    shorter.pop_back();
    Bytes longer = base;
    longer.push_back(7);
    struct Case {
        const char* name;
        Bytes newContent;
        bool compressed;
        bool backwards;  // also compared the other way round: the old side the one that differs
    };
    const std::vector<Case> cases = {
        {"the same", base, false, false},
        {"the same, stored as a stream", base, true, false},
        {"the first byte", flipped(base, 0), false, false},
        {"the last byte of a piece", flipped(base, piece - 1), false, false},
        {"the first byte of the next piece", flipped(base, piece), false, false},
        {"the last byte", flipped(base, base.size() - 1), true, false},
        {"one byte shorter", shorter, false, false},
        {"one byte longer", longer, false, true},
        {"a short entry", textBytes("small now"), false, true},
    };
    const Bytes oldArchive = archiveWith(base);
    for (const Case& diffCase : cases) {
        ScratchDir dir;
        writeFile("old.bin", oldArchive);
        writeFile("new.bin", archiveWith(diffCase.newContent, diffCase.compressed));
        const bool same = diffCase.newContent == base;
        for (const bool backwards : {false, true}) {
            if (backwards && !diffCase.backwards) continue;
            fs::remove_all("mod");
            const std::string from = backwards ? "new.bin" : "old.bin";
            const std::string to = backwards ? "old.bin" : "new.bin";
            const Bytes& wanted = backwards ? base : diffCase.newContent;
            const test_support::ToolRun run = runTool({"ngpcDiff", from, to, "--extract", "mod"});
            const std::string change =
                same ? ""
                     : "changed 1 0001.dat " +
                           (backwards ? sizes(diffCase.newContent, base) : sizes(base, diffCase.newContent)) + "\n";
            EXPECT_EQ(run.output,
                      toolLines(change + "Wrote " + (same ? "0" : "1") + " files to mod.\nChanged " +
                                (same ? "0" : "1") + ", added 0, removed 0, unchanged " + (same ? "3" : "2") + ".\n"))
                << diffCase.name << (backwards ? ", backwards" : "");
            EXPECT_EQ(run.exitStatus, same ? 0 : 1) << diffCase.name;
            if (!same) {
                EXPECT_EQ(readFile("mod/0001.dat"), wanted) << diffCase.name;
            }
        }
    }
}

TEST(LargeEntryPieces, AnAddedOrRemovedLargeEntryIsReadInPiecesToo) {
    ScratchDir dir;
    const Bytes large = largeContent();
    ArchiveBuilder shortBuilder;
    shortBuilder.add(storedEntry(textBytes("head")));
    writeFile("short.bin", shortBuilder.build());
    writeFile("long.bin", archiveWith(large, true));
    const test_support::ToolRun added = runTool({"ngpcDiff", "short.bin", "long.bin", "--extract", "mod"});
    EXPECT_EQ(added.output, toolLines("added 1 0001.dat\nadded 2 0002.dat\nWrote 2 files to mod; ngpcImportDir "
                                      "cannot add entries, so it skips the 2 added.\nChanged 0, added 2, removed 0, "
                                      "unchanged 1.\n"));
    EXPECT_EQ(readFile("mod/0001.dat"), large);
    const test_support::ToolRun removed = runTool({"ngpcDiff", "long.bin", "short.bin", "--json"});
    const nlohmann::json document = nlohmann::json::parse(removed.output);
    EXPECT_EQ(document["entries"][0]["oldSize"], large.size());
    EXPECT_EQ(document["entries"][0]["change"], "removed");
}

// The backup of a large entry holds its content whole; a backup file left holding that content
// is kept, and one that differs only past the first piece still stops the run.
TEST(LargeEntryPieces, TheBackupOfALargeEntryIsWrittenAndCheckedInPieces) {
    const Bytes large = largeContent();
    const Bytes edit = textBytes("a new middle");
    for (const char* left : {"nothing", "the content", "the content changed in its second piece"}) {
        ScratchDir dir;
        writeFile("archive.bin", archiveWith(large, true));
        fs::create_directories("mod");
        writeFile("mod/0001.dat", edit);
        fs::create_directories("bak");
        const bool differs = left == std::string("the content changed in its second piece");
        if (left != std::string("nothing"))
            writeFile("bak/0001.dat", differs ? flipped(large, databin::kContentPieceSize + 1) : large);
        const test_support::ToolRun run = runTool({"ngpcImportDir", "mod", "archive.bin", "--backup", "bak"});
        if (differs) {
            EXPECT_EQ(run.exitStatus, 2) << left;
            EXPECT_EQ(run.output,
                      toolLines("ERROR!! The backup folder bak already holds 0001.dat; nothing is changed.\n"));
            continue;
        }
        EXPECT_EQ(run.exitStatus, 0) << left << run.output;
        EXPECT_EQ(readFile("bak/0001.dat"), large) << left;
        const test_support::ToolRun undo = runTool({"ngpcDiff", "archive.bin", "archive.bin"});
        EXPECT_EQ(undo.exitStatus, 0);
    }
}

}  // namespace
