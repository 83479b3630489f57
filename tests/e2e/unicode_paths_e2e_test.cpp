// Paths and names beyond any one code page, end to end: an archive in folders named in Japanese
// and Cyrillic, reached by relative and absolute paths, by every command; model names that are
// UTF-8 become the same file names everywhere; name patterns follow the system's case rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::readTree;
using test_support::runTool;
using test_support::runToolOnConsoleScreen;
using test_support::ScratchDir;
using test_support::toolLines;
using Tree = std::map<std::string, Bytes>;
namespace fs = std::filesystem;

const std::string kFolder =
    "\xE6\x97\xA5\xE6\x9C\xAC/\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0";
// A model name in UTF-8; its first byte is ASCII, as a model's must be.
const std::string kHero = "Hero_\xE5\x8B\x87\xE8\x80\x85";

class UnicodePathsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(kFolder);
        ArchiveBuilder builder;
        builder.add(archive_builder::compressedEntry(archive_builder::modelContent(kHero, 0x100)));
        builder.add(archive_builder::storedEntry(textBytes("companion")));
        builder.add(archive_builder::compressedEntry(Bytes(2000, 'z')));
        writeFile(kFolder + "/data.databin", builder.build());
        expected_ = {{"00000_" + kHero + ".TMC", archive_builder::modelContent(kHero, 0x100)},
                     {"00001_" + kHero + ".TMCL", textBytes("companion")},
                     {"0002.dat", Bytes(2000, 'z')}};
    }
    // `relative` as the system spells it absolutely.
    std::string absolute(const std::string& relative) const {
        const std::string path = dir_.path() + "/" + relative;
        return test_support::toolIsWindows() ? test_support::windowsPathOf(path) : path;
    }

    ScratchDir dir_;
    Tree expected_;
};

TEST_F(UnicodePathsE2E, EveryCommandReachesTheArchiveByRelativeAndAbsolutePaths) {
    for (const std::string& archive : {kFolder + "/data.databin", absolute(kFolder + "/data.databin")}) {
        const test_support::ToolRun list = runTool({"list", archive});
        EXPECT_EQ(list.exitStatus, 0) << archive;
        EXPECT_NE(list.output.find("00000_" + kHero + ".TMC"), std::string::npos) << list.output;

        fs::remove_all("_outData");
        EXPECT_EQ(runTool({"ngpcUnpack", archive}).output, "");
        EXPECT_EQ(readTree("_outData"), expected_) << archive;

        const std::string out = kFolder + "/\xE5\x87\xBA\xE5\x8A\x9B";
        fs::remove_all(out);
        const test_support::ToolRun extract = runTool({"extract", archive, absolute(out)});
        EXPECT_EQ(extract.exitStatus, 0) << extract.output;
        EXPECT_EQ(readTree(out), expected_) << archive;
    }
}

TEST_F(UnicodePathsE2E, ImportsFindTheirFilesAndEntriesByUnicodeNames) {
    const std::string archive = kFolder + "/data.databin";
    const Bytes newContent = textBytes("a new companion, by a path in two scripts");
    writeFile(kFolder + "/\xE6\x96\xB0.dat", newContent);
    const test_support::ToolRun import = runTool({"ngpcImport", kFolder + "/\xE6\x96\xB0.dat", absolute(archive), "1"});
    EXPECT_EQ(import.output, toolLines("Info: dat size = " + std::to_string(newContent.size()) + "\n\nSuccess!!\n\n"));
    expected_["00001_" + kHero + ".TMCL"] = newContent;

    // The folder import finds the model's entry by the file name the unpack gave it.
    const Bytes newModel = archive_builder::modelContent(kHero, 0x180);
    const std::string folder = kFolder + "/\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";
    fs::create_directories(folder);
    writeFile(folder + "/00000_" + kHero + ".TMC", newModel);
    const test_support::ToolRun importDir = runTool({"import-dir", absolute(folder), archive});
    EXPECT_EQ(importDir.exitStatus, 0) << importDir.output;
    expected_["00000_" + kHero + ".TMC"] = newModel;

    EXPECT_EQ(runTool({"unpack", archive}).output, "");
    EXPECT_EQ(readTree("_outData"), expected_);
}

// On Windows a pattern matches as the file system does, without regard to ASCII case.
TEST_F(UnicodePathsE2E, NamePatternsFollowTheSystemsCaseRule) {
    (void)runTool({"extract", kFolder + "/data.databin", "out",
                   "*.tmc"});  // its status when nothing is picked is not this test's
    const Tree picked = test_support::toolIsWindows() ? Tree{*expected_.begin()} : Tree{};
    EXPECT_EQ(fs::exists("out") ? readTree("out") : Tree{}, picked);
}

// A console shows the names as they are spelt, not their UTF-8 bytes each as a character of its
// own; pipes get the same text.
TEST_F(UnicodePathsE2E, AConsoleShowsTheNamesAsWritten) {
    if (!test_support::consoleScreenAvailable()) GTEST_SKIP() << "no Windows build with a console to look at";
    const std::string missing =
        "\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x8B/\xD0\xBD\xD0\xB5\xD1\x82.databin";  // Моды/нет.databin
    std::string piped = runTool({"list", missing}).output;
    std::erase(piped, '\r');
    const test_support::ToolRun console = runToolOnConsoleScreen({"list", missing});
    EXPECT_NE(piped.find(missing), std::string::npos) << piped;
    const auto withoutEndingLines = [](std::string text) { return text.erase(text.find_last_not_of('\n') + 1); };
    EXPECT_EQ(withoutEndingLines(console.output), withoutEndingLines(piped));
}

}  // namespace
