// The import command end to end: the real binary in a scratch directory; the archive's bytes
// and the standard output compared byte for byte with what the layout says they must be.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"
#include "support/unpack_tool.h"

namespace {

using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::textBytes;
using archive_builder::writeFile;
using archive_builder::zlibCompress;
using test_support::compressibleContent;
using test_support::expectedAfterImport;
using test_support::ImportArchive;
using test_support::importArchive;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::Tree;

// Runs the single-file import and checks the result to the byte. The helpers put an archive and a
// new file into the current scratch directory, run the tool and hand back its output with the
// archive's bytes. Tests compare these with successOutput and with expectedAfterImport, which is
// given the entry, the position to write at, the stored bytes and the unpacked size; several also
// unpack the archive and compare the files. Refusals are tested apart, as they too exit with 0 and
// show in the message and the unchanged archive.
constexpr const char* kArchive = "archive.bin";
constexpr const char* kNewFile = "new.bin";

struct Imported {
    std::string output;
    Bytes archive;
};

// Writes `archive` and `newFile`, then runs the tool with `args`.
Imported import(const Bytes& archive, const Bytes& newFile, const std::vector<std::string>& args) {
    // Both files are written anew before the run, so a case does not depend on an earlier one. The
    // status of 0 checked below does not prove success, since refused imports give it too; the
    // caller has to compare the output.
    writeFile(kArchive, archive);
    writeFile(kNewFile, newFile);
    const test_support::ToolRun run = runTool(args);
    EXPECT_EQ(run.exitStatus, 0);
    return {run.output, readFile(kArchive).value()};
}

Imported importInto(const Bytes& archive, const Bytes& newFile, const std::string& destFileId) {
    return import(archive, newFile, {"ngpcImport", kNewFile, kArchive, destFileId});
}

// The size printed is the new file's own, not the stored one: a file of 5000 bytes prints 5000
// whatever its stream comes to.
std::string successOutput(std::size_t rawSize) {
    return toolLines("Info: dat size = " + std::to_string(rawSize) + "\n\nSuccess!!\n\n");
}

// The unpack is expected to print nothing, so any text fails the test. _outData is not emptied
// first, so the tests call this once per ScratchDir.
Tree unpackArchive() {
    test_support::Unpacked unpacked = test_support::unpackWithTool(kArchive);
    EXPECT_EQ(unpacked.output, "");
    return std::move(unpacked.tree);
}

// The files an unpack of the untouched archive gives. A test overwrites one element and expects
// the other three as they are here, which shows that the import left the other entries alone.
Tree originalTree(const ImportArchive& archive) {
    return {{"0000.dat", archive.contents[0]},
            {"0001.dat", archive.contents[1]},
            {"00002_crate.TMC", archive.contents[2]},
            {"00003_crate.TMCL", archive.contents[3]}};
}

TEST(ImportE2E, AppendsTheStreamOfAnEntryThatIsNotLastAndUnpacksToTheNewFile) {
    const ImportArchive before = importArchive();
    struct Case {
        std::uint32_t entry;
        Bytes content;
        const char* name;
    };
    // Entry 3 is left out, as it ends the file and is overwritten in place. The new model for
    // entry 2 is again called crate, which keeps its unpacked file name and so its key in the
    // expected tree.
    const Case cases[] = {
        {0, compressibleContent(10, 5000), "0000.dat"},
        {1, textBytes(std::string(300, 'q')), "0001.dat"},
        {2, archive_builder::modelContent("crate", 0x400, 0x22), "00002_crate.TMC"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const Imported imported = importInto(before.bytes, c.content, std::to_string(c.entry));
        EXPECT_EQ(imported.output, successOutput(c.content.size()));
        // The file grows by exactly the new stream; the old bytes, header, table, every other
        // record and this record's tail bytes stay as they were.
        const Bytes stream = zlibCompress(c.content);
        EXPECT_EQ(imported.archive.size(), before.bytes.size() + stream.size());
        EXPECT_EQ(imported.archive, expectedAfterImport(before, c.entry, before.bytes.size(), stream, c.content.size()))
            << "entry " << c.entry;
        Tree expected = originalTree(before);
        expected[c.name] = c.content;
        EXPECT_EQ(unpackArchive(), expected) << "entry " << c.entry;
    }
}

TEST(ImportE2E, OverwritesTheLastEntrySoThatTheFileEndsRightAfterTheNewStream) {
    const ImportArchive before = importArchive();
    const std::uint64_t lastPos = before.placement.dataPos[ImportArchive::kLastEntry];
    // The last entry's data runs to the end of the file, so this distance is its stored size.
    const std::size_t oldStreamSize = before.bytes.size() - lastPos;
    for (const Bytes& content : {textBytes(std::string(40, 's')), compressibleContent(11, 20000)}) {
        ScratchDir dir;
        const Imported imported = importInto(before.bytes, content, "3");
        EXPECT_EQ(imported.output, successOutput(content.size()));
        const Bytes stream = zlibCompress(content);
        EXPECT_NE(stream.size(), oldStreamSize);  // one shrinks the file, the other grows it
        EXPECT_EQ(imported.archive.size(), lastPos + stream.size());
        EXPECT_EQ(imported.archive,
                  expectedAfterImport(before, ImportArchive::kLastEntry, lastPos, stream, content.size()));
        Tree expected = originalTree(before);
        expected["00003_crate.TMCL"] = content;
        EXPECT_EQ(unpackArchive(), expected);
    }
}

TEST(ImportE2E, OldBytesReachingPastTheEndAreOverwrittenUnlessTheyLieWhollyPastIt) {
    const ImportArchive before = importArchive();
    const Bytes content = compressibleContent(12, 1000);
    const Bytes stream = zlibCompress(content);
    struct Case {
        const char* name;
        std::uint32_t entry;
        std::uint64_t dataPos;
        std::uint32_t storedSize;
        std::uint64_t writePos;
    };
    const std::uint64_t end = before.bytes.size();
    const std::uint64_t lastPos = before.placement.dataPos[ImportArchive::kLastEntry];
    // Where the old data starts decides. The first case starts inside the file and claims 50 bytes
    // past the end, so the write goes to its old start; the second starts 16 bytes past the end,
    // where a write would leave a gap, so it goes to the end.
    const Case cases[] = {
        {"last entry claiming more bytes than the file holds", 3, lastPos,
         static_cast<std::uint32_t>(end - lastPos + 50), lastPos},
        {"entry lying wholly past the end: appended, leaving no hole", 1, end + 16, 10, end},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        ImportArchive damaged = before;
        const std::size_t recordPos = before.placement.recordPos[c.entry];
        // A record holds its position relative to the two bases, so both are taken off the
        // absolute one. The stored size is a 32-bit number 12 bytes into the record.
        archive_builder::putU64le(damaged.bytes, recordPos,
                                  c.dataPos - ImportArchive::kDataBase - ImportArchive::kTableBase);
        archive_builder::putU32le(damaged.bytes, recordPos + 12, c.storedSize);
        const Imported imported = importInto(damaged.bytes, content, std::to_string(c.entry));
        EXPECT_EQ(imported.output, successOutput(content.size())) << c.name;
        // The expectation is built from the damaged archive, as the bytes this import does not
        // touch have to stay as they were given.
        EXPECT_EQ(imported.archive, expectedAfterImport(damaged, c.entry, c.writePos, stream, content.size()))
            << c.name;
    }
}

TEST(ImportE2E, AnEmptyFileIsStoredAsTheEightByteStreamOfEmptyInput) {
    ScratchDir dir;
    const ImportArchive before = importArchive();
    const Imported imported = importInto(before.bytes, {}, "1");
    EXPECT_EQ(imported.output, successOutput(0));
    const Bytes stream = zlibCompress({});
    // Content is otherwise stored raw when its stream is not shorter, and 8 bytes are longer than
    // none; empty input is the exception and still gets its stream.
    ASSERT_EQ(stream.size(), 8u);
    EXPECT_EQ(imported.archive, expectedAfterImport(before, 1, before.bytes.size(), stream, 0));
    EXPECT_EQ(unpackArchive().at("0001.dat"), Bytes{});
}

TEST(ImportE2E, AFileThatDoesNotCompressIsStoredAsItIs) {
    const ImportArchive before = importArchive();
    for (const Bytes& content : {test_support::incompressibleContent(13, 4000), Bytes{'x'}}) {
        ScratchDir dir;
        // Guards the test's premise. Equal lengths count as not compressing, and a lone x is the
        // smallest case, its stream being longer than its one byte.
        ASSERT_GE(zlibCompress(content).size(), content.size());
        const Imported imported = importInto(before.bytes, content, "0");
        EXPECT_EQ(imported.output, successOutput(content.size()));
        EXPECT_EQ(imported.archive, expectedAfterImport(before, 0, before.bytes.size(), content, content.size()));
        EXPECT_EQ(unpackArchive().at("0000.dat"), content);
    }
}

TEST(ImportE2E, EntryNumbersAreReadAsStrtoulReadsThemAndCommandWordsAndTheShortWordIgnoreCase) {
    const ImportArchive before = importArchive();
    const Bytes content = compressibleContent(14, 700);
    // Each spelling below has to mean entry 1 and the content is the same, so one expected archive
    // serves all cases.
    const Bytes expected = expectedAfterImport(before, 1, before.bytes.size(), zlibCompress(content), content.size());
    struct Case {
        const char* command;
        const char* destFileId;
    };
    const Case cases[] = {
        {"ngpcImport", "1"},  {"ngpcImport", " 1"},          {"ngpcImport", "+1"},
        {"ngpcImport", "01"}, {"ngpcImport", "-4294967295"},  // -4294967295 is 1 modulo 2^32
        {"NGPCIMPORT", "1"},  {"nGpCiMpOrT", "1"},           {"import", "1"},
        {"IMPORT", "01"},  // the short word is the same command
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // The fifth word, "ignored", shows that a word after the entry number does not stop the
        // import.
        const Imported imported =
            import(before.bytes, content, {c.command, kNewFile, kArchive, c.destFileId, "ignored"});
        EXPECT_EQ(imported.output, successOutput(content.size())) << c.command << ' ' << c.destFileId;
        EXPECT_EQ(imported.archive, expected) << c.command << ' ' << c.destFileId;
    }
}

// Each way the import refuses: the exact message, the archive byte for byte unchanged, and
// whether loading got far enough to create the output directory.
TEST(ImportE2E, RefusalsPrintOneMessageAndLeaveTheArchiveUnchanged) {
    const ImportArchive before = importArchive();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;
        bool outputDirCreated;
    };
    const std::string newFile = kNewFile;
    const std::string archive = kArchive;
    // The last column shows how far a run got. A number that cannot be read is refused before the
    // archive is loaded, so no _outData appears; 4 is refused later, since the entries, 0 to 3,
    // are known only then. -4294967296 has to end up as 4294967295: taken modulo 2^32 it would be
    // 0 and replace the first entry.
    const Case cases[] = {
        {"archive missing",
         {"ngpcImport", newFile, "missing.bin", "0"},
         "ERROR!! Parse databin file Failed!!\n",
         false},
        {"entry count", {"ngpcImport", newFile, archive, "4"}, "ERROR!! destFileId 4 is too big.\n", true},
        {"minus one", {"ngpcImport", newFile, archive, "-1"}, "ERROR!! destFileId 4294967295 is too big.\n", true},
        {"minus 2^32",
         {"ngpcImport", newFile, archive, "-4294967296"},
         "ERROR!! destFileId 4294967295 is too big.\n",
         true},
        {"new file missing",
         {"ngpcImport", "missing.bin", archive, "0"},
         "ERROR!! Can't open the data file to read: missing.bin\n",
         true},
        {"new file is the archive",
         {"ngpcImport", archive, archive, "0"},
         "ERROR!! Can't open the data file to read: archive.bin\n",
         true},
        {"new file is a link to the archive",
         {"ngpcImport", "link.bin", archive, "0"},
         "ERROR!! Can't open the data file to read: link.bin\n",
         true},
        {"new file of 4 GiB",
         {"ngpcImport", "huge.bin", archive, "0"},
         "ERROR!! The data file huge.bin is 4 GiB or larger, more than an entry can hold.\n",
         true},
        {"letters", {"ngpcImport", newFile, archive, "abc"}, "ERROR!! destFileId \"abc\" is not a number.\n", false},
        {"letters after digits",
         {"ngpcImport", newFile, archive, "12abc"},
         "ERROR!! destFileId \"12abc\" is not a number.\n",
         false},
        {"lone sign", {"ngpcImport", newFile, archive, "+"}, "ERROR!! destFileId \"+\" is not a number.\n", false},
        {"empty word", {"ngpcImport", newFile, archive, ""}, "ERROR!! destFileId \"\" is not a number.\n", false},
        {"blank after digits",
         {"ngpcImport", newFile, archive, "1 "},
         "ERROR!! destFileId \"1 \" is not a number.\n",
         false},
        {"too few words", {"ngpcImport", newFile, archive}, "", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(archive, before.bytes);
        writeFile(newFile, compressibleContent(15, 500));
        // A hard link is the same file under a second name, so comparing the paths as text would
        // not show that link.bin is the archive.
        std::filesystem::create_hard_link(archive, "link.bin");
        writeFile("huge.bin", {});
        // 2^32 bytes is the first size that a 32-bit number cannot hold; its largest value is
        // 4294967295.
        std::filesystem::resize_file("huge.bin", std::uint64_t{1} << 32);  // sparse: costs no disk space
        const test_support::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, 0) << c.name;
        EXPECT_EQ(run.output, toolLines(c.output)) << c.name;
        EXPECT_EQ(readFile(archive).value(), before.bytes) << c.name;
        EXPECT_EQ(std::filesystem::exists("_outData"), c.outputDirCreated) << c.name;
    }
}

}  // namespace
