// The update path cut short at every step: a command killed just before its Nth file-changing
// step (journal, reserve, data, length, records, flushes, the journal's removal) leaves an
// archive that the next command unpacks exactly as before the update (rolling it back, with its
// line) or exactly as after it; and two updates started together never mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/child_command.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"
#include "support/unpack_tool.h"

namespace {

using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::ChildResult;
using test_support::ImportArchive;
using test_support::runCommandInChild;
using test_support::ScratchDir;
using test_support::Tree;
namespace fs = std::filesystem;

const std::string kArchive = "archive.bin";
const std::string kLink = "link.bin";  // a link to the archive
const std::string kRolledBack = "Rolled back an unfinished update of archive.bin.\n";

using test_support::Unpacked;

Unpacked unpackNow() {
    fs::remove_all("_outData");
    return test_support::unpackWithTool(kArchive);
}

// An archive whose entry 0 has the last bytes of the file, so that a folder import's first
// change goes over old bytes and the later ones after it.
Bytes lastFirstArchive() {
    archive_builder::ArchiveBuilder builder;
    builder.tableBase(0x10).dataBase(0x200).dataReversed();
    for (std::uint32_t i = 0; i < 5; ++i)
        builder.add(archive_builder::compressedEntry(test_support::compressibleContent(40 + i, 900 + 300 * i)));
    return builder.build();
}

struct Scenario {
    const char* name;
    Bytes archive;
    std::map<std::string, Bytes> files;  // written before each run
    cli::CommandArgs args;
};

std::vector<Scenario> scenarios() {
    const ImportArchive importArchive = test_support::importArchive();
    const Bytes longer = test_support::compressibleContent(50, 20000);
    std::vector<Scenario> all;
    all.push_back({"import over the last entry, longer",
                   importArchive.bytes,
                   {{"new.bin", longer}},
                   {"ngpcImport", "new.bin", kArchive, std::to_string(ImportArchive::kLastEntry)}});
    all.push_back({"import over the last entry, shorter",
                   importArchive.bytes,
                   {{"new.bin", Bytes(40, 's')}},
                   {"ngpcImport", "new.bin", kArchive, std::to_string(ImportArchive::kLastEntry)}});
    all.push_back(
        {"import appended", importArchive.bytes, {{"new.bin", longer}}, {"ngpcImport", "new.bin", kArchive, "1"}});
    // Its journal lies beside the file, so the next command, given the file's own name, finds it.
    all.push_back({"import through a link to the archive",
                   importArchive.bytes,
                   {{"new.bin", longer}},
                   {"ngpcImport", "new.bin", kLink, std::to_string(ImportArchive::kLastEntry)}});
    all.push_back({"folder import, first change over the last entry",
                   lastFirstArchive(),
                   {{"edits/0000.dat", test_support::compressibleContent(60, 700)},
                    {"edits/0002.dat", test_support::incompressibleContent(61, 500)},
                    {"edits/0004.dat", longer},
                    {"edits/0009.dat", Bytes(3, 'x')}},
                   {"ngpcImportDir", "edits", kArchive}});
    return all;
}

void prepare(const Scenario& scenario) {
    fs::create_directories("edits");
    writeFile(kArchive, scenario.archive);
    if (!fs::is_symlink(fs::symlink_status(kLink))) fs::create_symlink(kArchive, kLink);
    for (const auto& [path, bytes] : scenario.files) writeFile(path, bytes);
}

TEST(UpdateCrash, EveryStepKilledLeavesTheArchiveAsBeforeOrAsAfter) {
    for (const Scenario& scenario : scenarios()) {
        ScratchDir dir;
        prepare(scenario);
        const Unpacked before = unpackNow();
        const ChildResult whole = runCommandInChild(scenario.args, 0);
        ASSERT_EQ(whole.exitStatus, 0) << scenario.name << whole.output;
        const Bytes afterArchive = readFile(kArchive).value();
        ASSERT_NE(afterArchive, scenario.archive) << scenario.name;
        const Unpacked after = unpackNow();
        ASSERT_NE(after.tree, before.tree) << scenario.name;
        unsigned step = 1;
        unsigned rollbacks = 0;
        for (;; ++step) {
            prepare(scenario);
            const ChildResult cut = runCommandInChild(scenario.args, step);
            if (!cut.endedAtStep) {
                EXPECT_EQ(cut.output, whole.output) << scenario.name << " step " << step;
                break;
            }
            const bool journalLeft = fs::exists(kArchive + "-journal");
            const Unpacked next = unpackNow();
            EXPECT_FALSE(fs::exists(kArchive + "-journal")) << scenario.name << " step " << step;
            const Bytes archive = readFile(kArchive).value();
            if (next.output == kRolledBack) {
                ++rollbacks;
                EXPECT_TRUE(journalLeft);
                EXPECT_EQ(next.tree, before.tree) << scenario.name << " step " << step;
                EXPECT_EQ(archive, scenario.archive) << scenario.name << " step " << step;
            } else {
                EXPECT_EQ(next.output, "") << scenario.name << " step " << step;
                EXPECT_TRUE(next.tree == before.tree || next.tree == after.tree) << scenario.name << " step " << step;
                EXPECT_TRUE(archive == scenario.archive || archive == afterArchive)
                    << scenario.name << " step " << step;
            }
            EXPECT_EQ(unpackNow().output, "") << scenario.name << " step " << step;  // rolled back once only
        }
        EXPECT_GT(step, 8u) << scenario.name;       // journal, data, length, records, flushes, removal
        EXPECT_GE(rollbacks, 4u) << scenario.name;  // from the reserve to the journal's removal
    }
}

// A folder import with a backup, killed just before each of its steps (the backup's files and
// flushes among them): the archive is as before or as after, and whenever it is as after, the
// backup folder holds every replaced entry's old content under the unpack's name. When it is as
// before, the same command run again completes the backup and the import.
TEST(UpdateCrash, ABackedUpImportKilledAtAnyStepLeavesTheBackupWholeWhenTheArchiveIsNew) {
    const Bytes archiveBefore = lastFirstArchive();
    const std::map<std::string, Bytes> edits = {{"edits/0000.dat", test_support::compressibleContent(60, 700)},
                                                {"edits/0002.dat", test_support::incompressibleContent(61, 500)}};
    const cli::CommandArgs args = {"ngpcImportDir", "edits", kArchive, "--backup", "bak"};
    ScratchDir dir;
    const Scenario scenario{"backed up", archiveBefore, edits, args};
    prepare(scenario);
    const Unpacked before = unpackNow();
    const Tree backup = {{"0000.dat", before.tree.at("0000.dat")}, {"0002.dat", before.tree.at("0002.dat")}};
    ASSERT_EQ(runCommandInChild(args, 0).exitStatus, 0);
    const Bytes afterArchive = readFile(kArchive).value();
    ASSERT_EQ(test_support::readTree("bak"), backup);
    unsigned step = 1;
    unsigned newArchives = 0;
    unsigned rerunsKeepingFiles = 0;
    for (;; ++step) {
        fs::remove_all("bak");
        prepare(scenario);
        const ChildResult cut = runCommandInChild(args, step);
        (void)unpackNow();  // rolls an unfinished update back
        const Bytes archive = readFile(kArchive).value();
        EXPECT_TRUE(archive == archiveBefore || archive == afterArchive) << "step " << step;
        if (archive == afterArchive) {
            ++newArchives;
            EXPECT_EQ(test_support::readTree("bak"), backup) << "step " << step;
        } else {
            // The backup cut short: run again, the files already whole are kept. Only the file a
            // kill cut in the middle of its write, if any, stops the run; removed, the run goes on.
            ChildResult again = runCommandInChild(args, 0);
            if (again.exitStatus == 2) {
                bool named = false;
                for (const auto& [name, bytes] : backup) {
                    if (again.output.find("already holds " + name + ";") == std::string::npos) continue;
                    named = true;
                    const Bytes cut = readFile("bak/" + name).value();
                    EXPECT_TRUE(cut.size() < bytes.size() && std::equal(cut.begin(), cut.end(), bytes.begin()))
                        << "step " << step;
                    fs::remove("bak/" + name);
                }
                EXPECT_TRUE(named) << "step " << step << again.output;
                again = runCommandInChild(args, 0);
            } else {
                ++rerunsKeepingFiles;
            }
            EXPECT_EQ(again.exitStatus, 0) << "step " << step << again.output;
            EXPECT_EQ(readFile(kArchive).value(), afterArchive) << "step " << step;
            EXPECT_EQ(test_support::readTree("bak"), backup) << "step " << step;
        }
        if (!cut.endedAtStep) break;
    }
    EXPECT_GT(step, 6u);  // two backup files written and flushed, the folder flushed, then the update
    EXPECT_GE(newArchives, 1u);
    EXPECT_GE(rerunsKeepingFiles, 2u);  // killed before each file's flush
}

// One import stops at each of its steps while a second one, of another entry, runs: the second
// cannot open the archive while the first holds it, and neither entry is ever half replaced.
TEST(UpdateCrash, TwoImportsAtOnceNeverMix) {
    const ImportArchive before = test_support::importArchive();
    const Bytes fileA = test_support::compressibleContent(70, 5000);
    const Bytes fileB = test_support::compressibleContent(71, 6000);
    const std::string success = "Info: dat size = " + std::to_string(fileA.size()) + "\n\nSuccess!!\n\n";
    const std::string successB = "Info: dat size = " + std::to_string(fileB.size()) + "\n\nSuccess!!\n\n";
    const std::string locked = "ERROR!! Open databin file archive.bin for writing failed.\n";
    for (unsigned step = 1;; ++step) {
        ScratchDir dir;
        writeFile(kArchive, before.bytes);
        writeFile("a.bin", fileA);
        writeFile("b.bin", fileB);
        test_support::PausedChild a({"ngpcImport", "a.bin", kArchive, "1"}, step);
        const bool paused = a.paused();
        const test_support::ToolRun b = test_support::runTool({"ngpcImport", "b.bin", kArchive, "0"});
        const ChildResult resultA = a.finish();
        EXPECT_EQ(resultA.output, success) << step;
        EXPECT_TRUE(b.output == successB || b.output == locked) << step << ": " << b.output;
        if (paused) {
            EXPECT_EQ(b.output, locked) << step;
        }
        const Unpacked now = unpackNow();
        EXPECT_EQ(now.output, "");
        EXPECT_EQ(now.tree.at("0001.dat"), fileA) << step;
        EXPECT_EQ(now.tree.at("0000.dat"), b.output == successB ? fileB : before.contents[0]) << step;
        if (!paused) break;
    }
}

}  // namespace
