// Files dropped onto the Windows .exe, end to end: the tool started as the file manager starts
// it (a console of its own, the dropped paths as words), its answers typed on standard input.
// Skipped unless a Windows build and its console starter are under test (see run_tool.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::readTree;
using test_support::runTool;
using test_support::runToolInNewConsole;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::windowsPathOf;
using Tree = std::map<std::string, Bytes>;
namespace fs = std::filesystem;

// What a run in a console of its own prints last. The leading newline leaves a blank line after
// the text before it; the last "\n" typed by the tests is the Enter it waits for.
const std::string kClosing = "\nPress Enter to close this window.\n";

// The size check must come first: with a text shorter than the end, the unsigned subtraction would
// wrap to a huge position and compare would throw std::out_of_range.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Gives each test a scratch folder with one archive of four entries in it. The tests name files
// both relative to the working folder and through dir_.path(), so the two have to be the same
// folder.
class DropE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test_support::newConsoleAvailable()) GTEST_SKIP() << "no Windows build started from a file manager";
        writeFile("data.databin", test_support::importArchive().bytes);
        const test_support::ToolRun unpack = runTool({"unpack", "data.databin"});
        ASSERT_EQ(unpack.exitStatus, 0);
        // The expected tree comes from the tool's own unpack command, so a dropped archive is
        // compared with what that command writes.
        unpacked_ = readTree("_outData");
        // The folder must be gone before a test starts: tests unpack again to look inside the
        // archive, and what they read then must come from that later run. One test also expects
        // the archive to be the only file left.
        fs::remove_all("_outData");
    }
    std::string archivePath() const { return windowsPathOf(dir_.path() + "/data.databin"); }
    std::string unpackedPath() const { return archivePath() + "_unpacked"; }

    ScratchDir dir_;
    Tree unpacked_;  // what _outData/ holds after an unpack
};

TEST_F(DropE2E, AnArchiveIsUnpackedBesideItselfWithProgressAndTheWindowWaits) {
    const test_support::ToolRun run = runToolInNewConsole({archivePath()}, "\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, toolLines("Unpacking " + archivePath() + " into " + unpackedPath() +
                                    "\nExtracted 4 of 4 entries to " + unpackedPath() + "\n" + kClosing));
    EXPECT_EQ(readTree("data.databin_unpacked"), unpacked_);
}

TEST_F(DropE2E, TheFolderIsPutBackOnlyAfterAYes) {
    ASSERT_EQ(runToolInNewConsole({archivePath()}, "\n").exitStatus, 0);
    const Bytes before = readFile("data.databin").value();
    const Bytes edited = textBytes("an edited entry, longer than it was");
    writeFile("data.databin_unpacked/0001.dat", edited);
    const std::string question = "Changed files:\n  0001.dat\nPut 1 changed files back into data.databin? [y/N] ";

    // The first line typed answers the question, the second is the Enter that closes the window.
    // The typed text is not part of the output, so the reply is expected right after "[y/N] ".
    const test_support::ToolRun declined = runToolInNewConsole({unpackedPath()}, "n\n\n");
    EXPECT_TRUE(endsWith(declined.output,
                         toolLines(question + "Nothing was put back; data.databin is unchanged.\n" + kClosing)))
        << declined.output;
    EXPECT_EQ(readFile("data.databin"), before);

    // The backslash at the end of the folder's path must not keep it from being matched to
    // data.databin.
    const test_support::ToolRun accepted = runToolInNewConsole({unpackedPath() + "\\"}, "y\n\n");
    EXPECT_EQ(accepted.exitStatus, 0);
    EXPECT_NE(accepted.output.find(toolLines(question)), std::string::npos) << accepted.output;
    EXPECT_TRUE(endsWith(accepted.output, toolLines("Replaced 1, unchanged 3, skipped 0.\n" + kClosing)))
        << accepted.output;
    (void)runTool({"unpack", "data.databin"});
    EXPECT_EQ(readFile("_outData/0001.dat"), edited);
}

// A second drop keeps the first folder's edits: it unpacks into "(2)", then "(3)", says so, and
// each such folder is put back like the first.
TEST_F(DropE2E, ADropAgainUnpacksIntoANewFolderAndLeavesTheEditsAlone) {
    ASSERT_EQ(runToolInNewConsole({archivePath()}, "\n").exitStatus, 0);
    const Bytes edited = textBytes("an edit not yet put back");
    writeFile("data.databin_unpacked/0001.dat", edited);
    // The order matters: the first pass creates "(2)", and because that folder then exists the
    // second pass arrives at "(3)".
    for (const std::string copy : {" (2)", " (3)"}) {
        const test_support::ToolRun run = runToolInNewConsole({archivePath()}, "\n");
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, toolLines(unpackedPath() + " is there already; its files stay as they are.\nUnpacking " +
                                        archivePath() + " into " + unpackedPath() + copy +
                                        "\nExtracted 4 of 4 entries to " + unpackedPath() + copy + "\n" + kClosing));
        EXPECT_EQ(readTree("data.databin_unpacked" + copy), unpacked_) << copy;
    }
    Tree kept = unpacked_;
    kept["0001.dat"] = edited;
    EXPECT_EQ(readTree("data.databin_unpacked"), kept);

    writeFile("data.databin_unpacked (3)/0000.dat", edited);
    // The "(3)" folder is dropped alone, so the tool has to find data.databin from a folder name
    // that carries the number as well.
    const test_support::ToolRun putBack = runToolInNewConsole({unpackedPath() + " (3)"}, "y\n\n");
    EXPECT_NE(putBack.output.find(toolLines("Changed files:\n  0000.dat\n")), std::string::npos) << putBack.output;
    (void)runTool({"unpack", "data.databin"});
    EXPECT_EQ(readFile("_outData/0000.dat"), edited);
}

// With both dropped, the folder's name need not follow the archive's, and it may hold just some of
// the entries: here two of four, of which one differs.
TEST_F(DropE2E, AnArchiveAndAFolderTogetherPutTheFolderBack) {
    fs::create_directory("edits");
    const Bytes edited = textBytes("new");
    writeFile("edits/0000.dat", edited);
    writeFile("edits/00002_crate.TMC", unpacked_.at("00002_crate.TMC"));  // unchanged: not put back
    const test_support::ToolRun run =
        runToolInNewConsole({windowsPathOf(dir_.path() + "/edits"), archivePath()}, "Y\n\n");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(
        run.output.find(toolLines("Changed files:\n  0000.dat\nPut 1 changed files back into data.databin? [y/N] ")),
        std::string::npos)
        << run.output;
    (void)runTool({"unpack", "data.databin"});
    EXPECT_EQ(readFile("_outData/0000.dat"), edited);
}

TEST_F(DropE2E, AnythingElseGetsOneLineAndNothingAShortHelp) {
    const std::string accepted =
        "databin.exe takes an archive (unpacked into a folder beside it), that folder\n"
        "(put back into the archive), or an archive and a folder together.\n";
    fs::create_directory("loose");
    // A path that does not exist, two archives, and a folder with no archive it belongs to. Each
    // list has a first word, which the failure message below needs; the start without words is
    // therefore run apart.
    const std::vector<std::vector<std::string>> others = {
        {windowsPathOf(dir_.path() + "/missing.databin")},
        {archivePath(), archivePath()},
        {windowsPathOf(dir_.path() + "/loose")},
    };
    for (const std::vector<std::string>& words : others) {
        const test_support::ToolRun run = runToolInNewConsole(words, "\n");
        EXPECT_EQ(run.output, toolLines(accepted + kClosing)) << words[0];
    }
    const test_support::ToolRun help = runToolInNewConsole({}, "\n");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.output.find(toolLines("To unpack an archive, drag it onto databin.exe")), std::string::npos);
    EXPECT_TRUE(endsWith(help.output, toolLines(kClosing)));
    // These runs may leave nothing behind and change nothing. The empty folder loose is not
    // expected here, as the map lists files with their bytes.
    EXPECT_EQ(readTree("."), (Tree{{"data.databin", test_support::importArchive().bytes}}));
}

// A console window is 80 columns wide: no line of the start's own words wraps there.
TEST_F(DropE2E, TheStartsLinesFitAnEightyColumnConsole) {
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{}, {windowsPathOf(dir_.path() + "/missing.databin")}}) {
        const std::string output = runToolInNewConsole(words, "\n").output;
        std::size_t start = 0;
        for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = output.substr(start, end - start);
            // A limit of 79 keeps the last column free. The split is at '\n', so a '\r' before it
            // is still in the line and is allowed for. size() counts bytes, which equals columns
            // as long as the text is ASCII.
            EXPECT_LE(line.size(), 79u + (line.ends_with('\r') ? 1 : 0)) << line;
        }
    }
}

// The same words through runTool, without a new console, must bring no text, no question and no
// unpacking, just status 0.
TEST_F(DropE2E, FromAConsoleTheSameWordsStaySilent) {
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{archivePath()}, {}}) {
        const test_support::ToolRun run = runTool(words);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.output, "");
    }
    EXPECT_FALSE(fs::exists("data.databin_unpacked"));
}

}  // namespace
