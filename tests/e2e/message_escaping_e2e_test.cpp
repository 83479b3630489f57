// Bytes that could steer a terminal are escaped in every message: names from the archive, names
// from a folder and paths typed on the command line, C0 and DEL as well as the C1 controls in
// UTF-8 (C2 80 to C2 9F).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;

// CSI as a C1 control in UTF-8, then "2J": on a UTF-8 terminal, "clear the screen".
const std::string kCsi = "\xc2\x9b";

TEST(MessageEscapingE2E, AC1ControlInAModelNameIsEscaped) {
    ScratchDir dir;
    ArchiveBuilder builder;
    builder.add(storedEntry(archive_builder::modelContent("a" + kCsi + "2Jb", 0x80)));
    writeFile("archive.bin", builder.build());
    const test_support::ToolRun run = runTool({"ngpcList", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("00000_a\\xc2\\x9b2Jb.TMC"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kCsi), std::string::npos);
}

TEST(MessageEscaping, NamesFromAFolderAndTypedPathsAreEscaped) {
    ScratchDir dir;
    writeFile("archive.bin", test_support::importArchive().bytes);
    writeFile("notes" + kCsi + "2J.txt", textBytes("mine"));
    const test_support::ToolRun imported = runTool({"ngpcImportDir", ".", "archive.bin"});
    EXPECT_EQ(imported.exitStatus, 0);
    EXPECT_EQ(imported.output,
              "Skipped archive.bin: not an entry's name.\n"
              "Skipped notes\\xc2\\x9b2J.txt: not an entry's name.\n"
              "Replaced 0, unchanged 0, skipped 2.\n");
    const test_support::ToolRun listed = runTool({"ngpcList", "no\x1b]0;title\x07" + kCsi + "such.bin"});
    EXPECT_EQ(listed.exitStatus, 2);
    EXPECT_EQ(listed.output, "ERROR!! Can't open the databin file no\\x1b]0;title\\x07\\xc2\\x9bsuch.bin\n");
    const test_support::ToolRun folder = runTool({"ngpcImportDir", "gone\x1b[2J", "archive.bin"});
    EXPECT_EQ(folder.exitStatus, 1);
    EXPECT_EQ(folder.output, "ERROR!! Can't read the folder gone\\x1b[2J\n");
}

// The backup folder a user typed, in the lines that name it.
TEST(MessageEscaping, ATypedBackupFolderIsEscaped) {
    ScratchDir dir;
    writeFile("archive.bin", test_support::importArchive().bytes);
    std::filesystem::create_directories("mod");
    writeFile("mod/0001.dat", textBytes("changed"));
    writeFile("plain", textBytes("a file, not a folder"));
    const std::string typed = "x\x1b]0;T\x07" + kCsi;
    const std::string shown = "x\\x1b]0;T\\x07\\xc2\\x9b";
    const test_support::ToolRun uncreated =
        runTool({"ngpcImportDir", "mod", "archive.bin", "--backup", "plain/" + typed});
    EXPECT_EQ(uncreated.exitStatus, 1);
    EXPECT_EQ(uncreated.output,
              "ERROR!! Can't create the backup folder plain/" + shown + "; archive.bin is unchanged.\n");
    std::filesystem::create_directories(typed);
    writeFile(typed + "/0001.dat", textBytes("another backup's"));
    const test_support::ToolRun taken = runTool({"ngpcImportDir", "mod", "archive.bin", "--backup", typed});
    EXPECT_EQ(taken.exitStatus, 2);
    EXPECT_EQ(taken.output, "ERROR!! The backup folder " + shown + " already holds 0001.dat; nothing is changed.\n");
}

// Every diff message that names a typed path: an archive's, the mod folder's when it is
// written, when it cannot be made, and when it holds files already.
TEST(MessageEscaping, TheDiffsTypedPathsAreEscaped) {
    ScratchDir dir;
    ArchiveBuilder before;
    before.add(storedEntry(textBytes("zero")));
    writeFile("old.bin", before.build());
    ArchiveBuilder after;
    after.add(storedEntry(textBytes("ZERO")));
    archive_builder::Bytes damaged = after.build();
    damaged.resize(damaged.size() - 1);
    writeFile("new\x1b[2J.bin", damaged);
    const std::string title = "x\x1b]0;T\x07" + kCsi;
    const std::string escapedTitle = "x\\x1b]0;T\\x07\\xc2\\x9b";
    const test_support::ToolRun run = runTool({"ngpcDiff", "old.bin", "new\x1b[2J.bin", "--extract", title});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output,
              "ERROR!! Entry 0 of new\\x1b[2J.bin: its stored bytes run past the end of the file (3 of 4 "
              "bytes).\nchanged 0 0000.dat (4 -> 3)\nWrote 1 files to " +
                  escapedTitle + ".\nChanged 1, added 0, removed 0, unchanged 0.\n");
    const test_support::ToolRun full = runTool({"ngpcDiff", "old.bin", "old.bin", "--extract", title});
    EXPECT_EQ(full.exitStatus, 1);
    EXPECT_EQ(full.output, "ERROR!! The output directory " + escapedTitle +
                               " already holds files; nothing is written (--force writes over them).\n");
    writeFile("file\x1b[2J", textBytes("in the way"));
    const test_support::ToolRun blocked = runTool({"ngpcDiff", "old.bin", "old.bin", "--extract", "file\x1b[2J/mod"});
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_EQ(blocked.output, "ERROR!! Can't create the output directory file\\x1b[2J/mod\n");
}

}  // namespace
