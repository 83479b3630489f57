// The checking commands given something that is no archive: a folder, a file shorter than the
// 48-byte header. Each says so in one line and ends with status 2, changing nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::Bytes;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;

// Runs five commands on things that cannot be read as an archive and checks status and output. The
// tests walk kCommands, and runOn puts the archive's name between a row's two word lists before
// calling the tool. Each pass has its own ScratchDir, so the relative names start out unused. A
// folder or a FIFO gets the row's own cantOpen line, while a short file gets one wording shared by
// the five commands.
struct Command {
    std::vector<std::string> wordsBefore;  // the words before ARCHIVE
    std::vector<std::string> wordsAfter;
    std::string cantOpen;  // the command's line for a path that names no file, before the path
};

const Command kCommands[] = {
    {{"ngpcList"}, {}, "ERROR!! Can't open the databin file "},
    {{"ngpcVerify"}, {}, "ERROR!! Can't open the databin file "},
    {{"ngpcExtract"}, {"out"}, "ERROR!! Can't open the databin file "},
    {{"ngpcImportDir", "mods"}, {}, "ERROR!! Can't read the databin file "},
    {{"ngpcCompact"}, {}, "ERROR!! Can't open databin file "},
};

test_support::ToolRun runOn(const Command& command, const std::string& archive) {
    std::vector<std::string> words = command.wordsBefore;
    words.push_back(archive);
    words.insert(words.end(), command.wordsAfter.begin(), command.wordsAfter.end());
    return runTool(words);
}

TEST(NotAnArchiveE2E, AFolderOrAFileShorterThanTheHeaderIsRefusedWithStatus2) {
    for (const Command& command : kCommands) {
        ScratchDir dir;
        // Only ngpcImportDir names this folder; with it in place, the archive is what there is to
        // refuse.
        fs::create_directory("mods");
        fs::create_directory("folder.bin");
        archive_builder::writeFile("empty.bin", {});
        // One byte less than the header, the longest file that must still count as too short.
        archive_builder::writeFile("short.bin", Bytes(47, 0));
        const std::string what = command.wordsBefore[0];
        const test_support::ToolRun folder = runOn(command, "folder.bin");
        EXPECT_EQ(folder.exitStatus, 2) << what;
        EXPECT_EQ(folder.output, toolLines(command.cantOpen + "folder.bin\n")) << what;
        const test_support::ToolRun empty = runOn(command, "empty.bin");
        EXPECT_EQ(empty.exitStatus, 2) << what;
        EXPECT_EQ(empty.output, toolLines("ERROR!! empty.bin is 0 bytes, too short to be a databin file.\n")) << what;
        const test_support::ToolRun cut = runOn(command, "short.bin");
        EXPECT_EQ(cut.exitStatus, 2) << what;
        EXPECT_EQ(cut.output, toolLines("ERROR!! short.bin is 47 bytes, too short to be a databin file.\n")) << what;
        EXPECT_EQ(archive_builder::readFile("short.bin"), Bytes(47, 0)) << what;
        EXPECT_FALSE(fs::exists("out")) << what;
    }
}

TEST(NotAnArchive, AFifoIsRefusedWithoutWaitingForAWriter) {
    for (const Command& command : kCommands) {
        ScratchDir dir;
        fs::create_directory("mods");
        // Has to stop the test on failure: a missing pipe.bin would earn the same cantOpen line
        // and the checks below would pass.
        ASSERT_EQ(::mkfifo("pipe.bin", 0600), 0);
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
        const test_support::ToolRun run = runOn(command, "pipe.bin");
        EXPECT_EQ(run.exitStatus, 2) << command.wordsBefore[0];
        EXPECT_EQ(run.output, command.cantOpen + "pipe.bin\n") << command.wordsBefore[0];
    }
}

}  // namespace
