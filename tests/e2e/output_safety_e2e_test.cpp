// Output files that something else lies in the place of: links (symbolic or hard), a FIFO, a
// linked output folder, the archive being read, and a backslash in OUTDIR. The output name is
// replaced and nothing is written where it points.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;

// Three stored entries: "zero", "one", "two".
Bytes threeEntries() {
    // Entries are numbered in the order they are added, so "one" is entry 1 and comes out as
    // 0001.dat. The tests below rely on these numbers.
    ArchiveBuilder builder;
    for (const char* content : {"zero", "one", "two"}) builder.add(storedEntry(textBytes(content)));
    return builder.build();
}

// symlink_status looks at the name itself, so a dangling link counts as a link too; fs::status
// would follow it and find nothing.
bool isLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// What the unpack and the extract each do when something is planted at the output of entry 1.
struct Planted {
    const char* what;
    // Gets the output's path from the scratch directory, such as out/0001.dat; the folder in it
    // must exist already.
    std::function<void(const std::string& output)> plant;
};

// A symbolic link's target is resolved from the folder that holds the link, hence "../victim"; a
// hard link's target is resolved from the working directory, hence plain "victim". Nothing named
// "created" exists, so a write through the dangling link would make it appear.
const Planted kPlanted[] = {
    {"a link to a file outside", [](const std::string& output) { fs::create_symlink("../victim", output); }},
    {"a dangling link", [](const std::string& output) { fs::create_symlink("../created", output); }},
    {"a hard link to a file outside", [](const std::string& output) { fs::create_hard_link("victim", output); }},
    {"a FIFO", [](const std::string& output) { ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0); }},
};

TEST(OutputLinks, AnythingButAFileAtAnOutputNameIsReplacedAndWhatItPointsAtIsLeftAlone) {
    for (const bool extract : {false, true}) {
        for (const Planted& planted : kPlanted) {
            ScratchDir dir;
            const std::string what = std::string(extract ? "extract, " : "unpack, ") + planted.what;
            writeFile("archive.bin", threeEntries());
            writeFile("victim", textBytes("precious"));
            // The unpack takes no folder argument and uses _outData; the extract uses the folder
            // it is given.
            const std::string folder = extract ? "out" : "_outData";
            fs::create_directory(folder);
            planted.plant(folder + "/0001.dat");
            const test_support::ToolRun run =
                extract ? runTool({"ngpcExtract", "archive.bin", "out"}) : runTool({"ngpcUnpack", "archive.bin"});
            EXPECT_EQ(run.exitStatus, 0) << what;
            // A replaced output is no error: the extract counts it among its 3 entries and the
            // unpack stays silent.
            EXPECT_EQ(run.output, extract ? "Extracted 3 of 3 entries to out\n" : "") << what;
            EXPECT_EQ(readFile("victim"), textBytes("precious")) << what;
            // Asks about the name itself, so even a dangling link called "created" would be
            // noticed.
            EXPECT_FALSE(fs::exists(fs::symlink_status("created"))) << what;
            EXPECT_FALSE(isLink(folder + "/0001.dat")) << what;
            // Rules out a FIFO left in place. A hard link would pass this check, but the name
            // holding "one" while victim holds "precious" shows they are two files.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/0001.dat"))) << what;
            EXPECT_EQ(readFile(folder + "/0001.dat"), textBytes("one")) << what;
        }
    }
}

TEST(OutputLinks, ALinkInThePlaceOfTheOutputFolderIsRefused) {
    for (const bool extract : {false, true}) {
        for (const bool dangling : {false, true}) {
            ScratchDir dir;
            const std::string what = std::string(extract ? "extract" : "unpack") + (dangling ? ", dangling" : "");
            writeFile("archive.bin", threeEntries());
            // Without this folder the link made below points at nothing.
            if (!dangling) fs::create_directory("elsewhere");
            const std::string folder = extract ? "out" : "_outData";
            fs::create_directory_symlink("elsewhere", folder);
            // The extract gets "out/" because a trailing slash makes the system follow a link at
            // the end of a path, so a look at the path as typed would show the target folder.
            const test_support::ToolRun run =
                extract ? runTool({"ngpcExtract", "archive.bin", "out/"}) : runTool({"ngpcUnpack", "archive.bin"});
            // The two commands differ here: the unpack prints its error line and still ends with
            // 0.
            EXPECT_EQ(run.exitStatus, extract ? 1 : 0) << what;
            EXPECT_EQ(run.output, extract ? "ERROR!! Can't create the output directory out/\n"
                                          : "ERROR!! Can't create the output directory _outData/\n")
                << what;
            // Unlike a link at an output file's name, a link at the folder's name is kept, not
            // replaced.
            EXPECT_TRUE(isLink(folder)) << what;
            // The missing target must not be created, and the existing one must remain.
            EXPECT_EQ(fs::exists("elsewhere"), !dangling) << what;
            if (!dangling) {
                EXPECT_TRUE(fs::is_empty("elsewhere")) << what;
            }
        }
    }
}

// The archive at an output name is not written over: by its own name, or by a second one.
TEST(OutputOverArchiveE2E, TheArchiveBeingReadIsNeverAnOutput) {
    const Bytes archive = threeEntries();
    {
        ScratchDir dir;
        writeFile("0001.dat", archive);
        // The output path is ./0001.dat and the archive was given as 0001.dat, so comparing the
        // two spellings would not show that they are one file.
        const test_support::ToolRun run = runTool({"ngpcExtract", "0001.dat", ".", "1"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.output,
                  toolLines("ERROR!! Entry 1: the output file ./0001.dat is the archive being read; not written.\n"
                            "Extracted 0 of 3 entries to .\n"));
        EXPECT_EQ(readFile("0001.dat"), archive);
    }
    {
        ScratchDir dir;
        fs::create_directory("_outData");
        writeFile("_outData/0002.dat", archive);
        // The archive lies in the unpack's own output folder, under the name that entry 2 would
        // get.
        const test_support::ToolRun run = runTool({"ngpcUnpack", "_outData/0002.dat"});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(
            run.output,
            toolLines("ERROR!! Entry 2: the output file _outData/0002.dat is the archive being read; not written.\n"));
        EXPECT_EQ(readFile("_outData/0002.dat"), archive);
        // Only the clashing entry is skipped; the others are still written.
        EXPECT_EQ(readFile("_outData/0001.dat"), textBytes("one"));
    }
}

TEST(OutputLinks, AHardLinkToTheArchiveIsNotAnOutputEither) {
    ScratchDir dir;
    const Bytes archive = threeEntries();
    writeFile("archive.bin", archive);
    fs::create_directory("_outData");
    // Here the two names have nothing in common, and only the identity of the file tells that the
    // output is the archive. Other hard links at an output name are replaced; this one has to
    // stay.
    fs::create_hard_link("archive.bin", "_outData/0000.dat");
    const test_support::ToolRun run = runTool({"ngpcUnpack", "archive.bin"});
    EXPECT_EQ(run.output,
              "ERROR!! Entry 0: the output file _outData/0000.dat is the archive being read; not written.\n");
    EXPECT_EQ(readFile("archive.bin"), archive);
    EXPECT_EQ(readFile("_outData/0000.dat"), archive);
}

// A backslash separates folders on Windows only; elsewhere it is a byte of the folder's name.
TEST(OutputFolderE2E, ABackslashSeparatesFoldersOnlyOnWindows) {
    ScratchDir dir;
    writeFile("archive.bin", threeEntries());
    // The literal is "out" followed by a single backslash.
    const test_support::ToolRun run = runTool({"ngpcExtract", "archive.bin", "out\\", "1"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, toolLines("Extracted 1 of 3 entries to out\\\n"));
    if (test_support::toolIsWindows()) {
        EXPECT_EQ(readFile("out/0001.dat"), textBytes("one"));
    } else {
        // The folder's name is four characters long, backslash included, and the entry lies inside
        // it. The next check rules out a file made by joining folder and entry name without a
        // slash.
        EXPECT_EQ(readFile("out\\/0001.dat"), textBytes("one"));
        EXPECT_FALSE(fs::exists("out\\0001.dat"));
    }
}

}  // namespace
