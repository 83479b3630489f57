// The folder import in a folder someone else made: links and other files that are not regular
// files are skipped with a line each, never followed or opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::readFile;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::runTool;
using test_support::ScratchDir;

TEST(ImportDirLinks, LinksAndOtherFilesThatAreNotRegularAreSkippedWithALine) {
    ScratchDir dir;
    const test_support::ImportArchive archive = test_support::importArchive();
    writeFile("archive.bin", archive.bytes);
    ASSERT_EQ(runTool({"ngpcUnpack", "archive.bin"}).exitStatus, 0);
    writeFile("secret", textBytes("a key the user keeps"));
    fs::remove("_outData/0001.dat");
    fs::create_symlink("../secret", "_outData/0001.dat");
    fs::remove("_outData/0002.dat");
    ASSERT_EQ(::mkfifo("_outData/0002.dat", 0600), 0);  // opened, it would wait for a writer
    fs::create_symlink("../nowhere", "_outData/0000.dat.link");
    const test_support::ToolRun run = runTool({"ngpcImportDir", "_outData", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output,
              "Skipped 0000.dat.link: a link, not followed.\n"
              "Skipped 0001.dat: a link, not followed.\n"
              "Skipped 0002.dat: not a regular file.\n"
              "Replaced 0, unchanged 3, skipped 3.\n");
    EXPECT_EQ(readFile("archive.bin").value(), archive.bytes);
}

}  // namespace
