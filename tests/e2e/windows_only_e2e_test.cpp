// End to end, what only Windows enforces: opens that conflict with a share mode, and paths
// spelled the Windows way. Another process holding a file stands for the game, an editor or a
// second run of the tool. Skipped unless a Windows build is under test (DATABIN_TEST_HOLD_OPEN
// names the holder).
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "support/file_holder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::FileHolder;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;

using archive_builder::textBytes;

Bytes threeEntryArchive() {
    ArchiveBuilder builder;
    builder.add(archive_builder::storedEntry(textBytes("first")));
    builder.add(archive_builder::compressedEntry(Bytes(3000, 0x5A)));
    builder.add(archive_builder::storedEntry(textBytes("last")));
    return builder.build();
}

const Bytes kNewFile = textBytes("the new content of entry 1, the new content of entry 1");
const std::string kImported = "Info: dat size = " + std::to_string(kNewFile.size()) + "\n\nSuccess!!\n\n";

class WindowsOnlyE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test_support::fileHolderAvailable()) {
            GTEST_SKIP() << "share modes are Windows': runs against a Windows build (DATABIN_TEST_HOLD_OPEN)";
        }
        writeFile("archive.bin", archive_);
        writeFile("new.bin", kNewFile);
    }

    ScratchDir dir_;
    const Bytes archive_ = threeEntryArchive();
};

// Each import fails while the other process holds its file, leaves the archive as it was, and
// succeeds once the holder has let go.
TEST_F(WindowsOnlyE2E, ImportFailsWhileAnotherProcessHoldsItsFile) {
    struct Case {
        const char* what;
        const char* held;
        FileHolder::Share share;
        std::string output;
        bool createsDir;
    };
    const Case cases[] = {
        // The import's write handle shares nothing: any other open of the archive keeps it out,
        // even a reader that lets everyone else read and write, like an unpack in progress.
        {"the archive, shared for reading and writing", "archive.bin", FileHolder::Share::ReadWrite,
         "ERROR!! Open databin file archive.bin for writing failed.\n", true},
        {"the archive, shared for reading", "archive.bin", FileHolder::Share::Read,
         "ERROR!! Open databin file archive.bin for writing failed.\n", true},
        {"the archive, not shared", "archive.bin", FileHolder::Share::None, "ERROR!! Parse databin file Failed!!\n",
         false},
        {"the new file, not shared", "new.bin", FileHolder::Share::None,
         "ERROR!! Can't open the data file to read: new.bin\n", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("_outData");
        writeFile("archive.bin", archive_);
        {
            FileHolder holder(c.held, c.share);
            const test_support::ToolRun run = runTool({"ngpcImport", "new.bin", "archive.bin", "1"});
            EXPECT_EQ(run.exitStatus, 0) << c.what;
            EXPECT_EQ(run.output, toolLines(c.output)) << c.what;
            EXPECT_EQ(readFile("archive.bin"), archive_) << c.what;
            EXPECT_EQ(std::filesystem::is_directory("_outData"), c.createsDir) << c.what;
        }
        const test_support::ToolRun run = runTool({"ngpcImport", "new.bin", "archive.bin", "1"});
        EXPECT_EQ(run.output, toolLines(kImported)) << c.what << ", once let go";
        EXPECT_NE(readFile("archive.bin"), archive_) << c.what << ", once let go";
    }
}

// The newer writing commands say why they cannot write an archive that the game holds open; the
// import keeps its one line.
TEST_F(WindowsOnlyE2E, WritingCommandsSayAnotherProgramHasTheArchiveOpen) {
    std::filesystem::create_directory("edits");
    writeFile("edits/0001.dat", kNewFile);
    const std::string why =
        "ERROR!! Open databin file archive.bin for writing failed.\n"
        "ERROR!! Another program, such as the game, has it open; close that program and try again.\n";
    FileHolder holder("archive.bin", FileHolder::Share::Read);
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"ngpcImportDir", "edits", "archive.bin"}, {"ngpcCompact", "archive.bin"}}) {
        const test_support::ToolRun run = runTool(words);
        EXPECT_NE(run.output.find(toolLines(why)), std::string::npos) << words[0] << ": " << run.output;
    }
    EXPECT_EQ(runTool({"ngpcImport", "new.bin", "archive.bin", "1"}).output,
              toolLines("ERROR!! Open databin file archive.bin for writing failed.\n"));
    EXPECT_EQ(readFile("archive.bin"), archive_);
}

// Readers share reading and writing, so the game having the archive open does not stop an unpack.
TEST_F(WindowsOnlyE2E, UnpackReadsAnArchiveThatAnotherProcessReads) {
    FileHolder holder("archive.bin", FileHolder::Share::Read);
    const test_support::ToolRun run = runTool({"ngpcUnpack", "archive.bin"});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(test_support::readTree("_outData"),
              (std::map<std::string, Bytes>{
                  {"0000.dat", textBytes("first")}, {"0001.dat", Bytes(3000, 0x5A)}, {"0002.dat", textBytes("last")}}));
}

// The archive cannot be its own new content, whichever spelling of its path names it: Windows
// paths take backslashes and ignore the case of letters, and the import holds the archive
// without sharing before it opens the new file.
TEST_F(WindowsOnlyE2E, TheArchiveByAnotherSpellingCannotBeTheNewFile) {
    for (const char* spelling : {".\\archive.bin", "ARCHIVE.BIN", "./Archive.Bin"}) {
        const test_support::ToolRun run = runTool({"ngpcImport", spelling, "archive.bin", "1"});
        EXPECT_EQ(run.output, toolLines(std::string("ERROR!! Can't open the data file to read: ") + spelling + "\n"))
            << spelling;
        EXPECT_EQ(readFile("archive.bin"), archive_) << spelling;
    }
}

}  // namespace
