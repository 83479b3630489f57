// ngpcDiff end to end: two archives built in code, standard output and status compared byte for
// byte, the JSON document parsed back, and a mod folder made by the diff put into the old archive.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::compressedEntry;
using archive_builder::modelContent;
using archive_builder::readFile;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using archive_builder::writeFile;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using Contents = std::vector<Bytes>;
namespace fs = std::filesystem;

// The old archive's contents: a model and its companion, stored and compressed entries.
Contents oldContents() {
    // The model of 0x200 bytes is listed as 512 and is named from its content, 00001_hero.TMC.
    // Entry 2 takes its name from the model before it, 00002_hero.TMCL, though its own bytes hold
    // no name; entries 0, 3 and 4 are plain .dat files.
    return {textBytes("zero"), modelContent("hero", 0x200), Bytes(300, 'c'), Bytes(5000, 'z'), textBytes("four")};
}

// An archive of `contents`, entries compressed or stored by turns so that both kinds are met
// (a few bytes are always stored: their stream would not be shorter); `storedFirst` swaps the
// turns, which changes stored bytes and no content.
Bytes archiveOf(const Contents& contents, bool storedFirst = false) {
    ArchiveBuilder builder;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // With `storedFirst` false the odd entries are compressed, so of the old contents 1 and 3
        // are, and 0, 2 and 4 are stored. With true the even ones take their turn, but 0 and 4
        // have only four bytes, so just entry 2 is compressed.
        const bool compressed = (i % 2 == 0) == storedFirst && contents[i].size() > 64;
        builder.add(compressed ? compressedEntry(contents[i]) : storedEntry(contents[i]));
    }
    return builder.build();
}

// One comparison of a new archive with the fixed old contents. `storedFirst` applies to the new
// archive alone, `extraWords` go behind the two archive names, and `status` is 0 for equal
// contents and 1 for a difference.
struct DiffCase {
    const char* name;
    Contents newContents;
    bool storedFirst;
    std::vector<std::string> extraWords;
    int status;
    std::string output;
};

std::vector<DiffCase> diffCases() {
    // Each variant starts from its own copy of the old contents, so a case differs from the old
    // archive only by the edits written here.
    const Contents same = oldContents();
    Contents edited = oldContents();
    // One byte longer, so the size changes along with the content.
    edited[3] = Bytes(5001, 'z');
    // The length stays four, so only a comparison of the bytes can find this change; the line
    // reads (4 -> 4).
    edited[4] = textBytes("FOUR");
    edited.push_back(textBytes("five"));
    Contents renamed = oldContents();
    // The name inside the model changes and its size stays 512. Entry 2 is then called
    // 00002_villain.TMCL, but its bytes are the same and it must count as unchanged.
    renamed[1] = modelContent("villain", 0x200);
    Contents shorter = oldContents();
    // Entries 3 and 4 are gone, and removed entries are listed under the names they had in the old
    // archive.
    shorter.resize(3);
    // The values follow the order of the fields in DiffCase, so a new field there has to be added
    // in every case here.
    return {
        {"the same archive", same, false, {}, 0, "Changed 0, added 0, removed 0, unchanged 5.\n"},
        {"the same content stored otherwise", same, true, {}, 0, "Changed 0, added 0, removed 0, unchanged 5.\n"},
        {"changed and added",
         edited,
         false,
         {},
         1,
         "changed 3 0003.dat (5000 -> 5001)\nchanged 4 0004.dat (4 -> 4)\nadded 5 0005.dat\n"
         "Changed 2, added 1, removed 0, unchanged 3.\n"},
        {"a renamed model: its companion's name follows, its content does not change",
         renamed,
         false,
         {},
         1,
         "changed 1 00001_villain.TMC (512 -> 512)\nChanged 1, added 0, removed 0, unchanged 4.\n"},
        {"removed",
         shorter,
         false,
         {},
         1,
         "removed 3 0003.dat\nremoved 4 0004.dat\nChanged 0, added 0, removed 2, unchanged 3.\n"},
    };
}

TEST(DiffE2E, PrintsALinePerDifferingEntryAndTheCounts) {
    for (const DiffCase& diffCase : diffCases()) {
        ScratchDir dir;
        writeFile("old.bin", archiveOf(oldContents()));
        writeFile("new.bin", archiveOf(diffCase.newContents, diffCase.storedFirst));
        // The old archive comes first: swapped, added entries would be reported as removed.
        std::vector<std::string> words = {"ngpcDiff", "old.bin", "new.bin"};
        words.insert(words.end(), diffCase.extraWords.begin(), diffCase.extraWords.end());
        const test_support::ToolRun run = runTool(words);
        EXPECT_EQ(run.exitStatus, diffCase.status) << diffCase.name;
        EXPECT_EQ(run.output, toolLines(diffCase.output)) << diffCase.name;
        EXPECT_EQ(run.errors, "") << diffCase.name;
        // The diff reads both archives without unpacking them to disk, so the unpack's folder must
        // not appear.
        EXPECT_FALSE(fs::exists("_outData")) << diffCase.name;
    }
}

TEST(DiffE2E, ReportsADamagedEntryOnEitherSideInTheUnpacksWords) {
    ScratchDir dir;
    Bytes damaged = archiveOf(oldContents());
    // Two of the four bytes of "four" remain. The entry is still compared by what can be read of
    // it, hence the sizes (4 -> 2) beside the error line.
    damaged.resize(damaged.size() - 2);  // the last entry's stored bytes run past the end
    writeFile("old.bin", archiveOf(oldContents()));
    writeFile("new.bin", damaged);
    const test_support::ToolRun run = runTool({"ngpcDiff", "old.bin", "new.bin"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output,
              toolLines("ERROR!! Entry 4 of new.bin: its stored bytes run past the end of the file (2 of 4 bytes).\n"
                        "changed 4 0004.dat (4 -> 2)\n"
                        "Changed 1, added 0, removed 0, unchanged 4.\n"));
    // The same file is given as both sides, so its damage is reported twice, once for each. The
    // counts show no change, and it is the damage alone that makes the status 1.
    const test_support::ToolRun both = runTool({"ngpcDiff", "new.bin", "new.bin"});
    EXPECT_EQ(both.exitStatus, 1);  // the same content, but damaged
    EXPECT_EQ(both.output,
              toolLines("ERROR!! Entry 4 of new.bin: its stored bytes run past the end of the file (2 of 4 bytes).\n"
                        "ERROR!! Entry 4 of new.bin: its stored bytes run past the end of the file (2 of 4 bytes).\n"
                        "Changed 0, added 0, removed 0, unchanged 5.\n"));
}

TEST(DiffE2E, JsonSaysTheSameInOneDocument) {
    ScratchDir dir;
    Contents edited = oldContents();
    // Entry 2 shrinks from 300 to 10 bytes and the last entry is dropped: one changed, one
    // removed, and 0, 1 and 3 unchanged.
    edited[2] = Bytes(10, 'x');
    edited.pop_back();
    writeFile("old.bin", archiveOf(oldContents()));
    writeFile("new.bin", archiveOf(edited));
    const test_support::ToolRun run = runTool({"ngpcDiff", "old.bin", "new.bin", "--json"});
    EXPECT_EQ(run.exitStatus, 1);
    const nlohmann::json document = nlohmann::json::parse(run.output);
    // This json type compares objects by keys and values, so the order of the keys is not tested
    // here; the test of the whole document at the end does that.
    EXPECT_EQ(document["old"], nlohmann::json({{"archive", "old.bin"}, {"fileCount", 5}}));
    EXPECT_EQ(document["new"], nlohmann::json({{"archive", "new.bin"}, {"fileCount", 4}}));
    // A removed entry has an oldSize but no newSize, and unchanged entries are not listed, only
    // counted in the summary.
    EXPECT_EQ(document["entries"], nlohmann::json::parse(R"([
        {"entry": 2, "change": "changed", "name": "00002_hero.TMCL", "oldSize": 300, "newSize": 10},
        {"entry": 4, "change": "removed", "name": "0004.dat", "oldSize": 4}])"));
    EXPECT_EQ(document["problems"], nlohmann::json::array());
    EXPECT_EQ(document["summary"], nlohmann::json({{"changed", 1}, {"added", 0}, {"removed", 1}, {"unchanged", 3}}));
}

TEST(DiffE2E, WrongWordsAndUnreadableArchivesEndWithStatus2) {
    ScratchDir dir;
    writeFile("old.bin", archiveOf(oldContents()));
    // A missing second archive, an unknown option, and --extract without its folder. The last word
    // of each serves as the label of a failure.
    const std::vector<std::vector<std::string>> cases = {{"ngpcDiff", "old.bin"},
                                                         {"ngpcDiff", "old.bin", "old.bin", "--bogus"},
                                                         {"ngpcDiff", "old.bin", "old.bin", "--extract"}};
    for (const std::vector<std::string>& words : cases) {
        const test_support::ToolRun run = runTool(words);
        EXPECT_EQ(run.exitStatus, 2) << words.back();
        EXPECT_EQ(run.output, "") << words.back();
        // Searches for the beginning of the usage line only; options listed behind --extract DIR
        // are not compared here.
        EXPECT_NE(run.errors.find("usage: databin ngpcDiff OLD NEW [--json] [--extract DIR]"), std::string::npos);
    }
    // These words are right, so a file that can't be opened is reported on standard output,
    // without a usage line, but with status 2 as well.
    const test_support::ToolRun missing = runTool({"ngpcDiff", "old.bin", "missing.bin"});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.output, toolLines("ERROR!! Can't open the databin file missing.bin\n"));
}

// A mod's round trip: the diff writes the changed and added entries into a folder, the folder
// import puts the changed ones into the old archive, and the two then differ only by the added.
TEST(DiffE2E, AModFolderMadeByTheDiffMakesTheOldArchiveHoldTheNewContent) {
    ScratchDir dir;
    Contents edited = oldContents();
    // Changes the name and the size of the model at once: 0x300 is the 768 in the output. Its
    // companion, entry 2, is then written under the new name too.
    edited[1] = modelContent("villain", 0x300);
    edited[2] = Bytes(700, 'k');
    edited[4] = textBytes("FOUR");
    edited.push_back(textBytes("five"));
    writeFile("old.bin", archiveOf(oldContents()));
    writeFile("new.bin", archiveOf(edited));
    // The folder does not exist yet; the diff has to make it. The status stays 1 after a
    // successful extract, because it tells that the archives differ.
    const test_support::ToolRun diff = runTool({"ngpcDiff", "old.bin", "new.bin", "--extract", "mod"});
    EXPECT_EQ(diff.exitStatus, 1);
    EXPECT_EQ(diff.output,
              toolLines("changed 1 00001_villain.TMC (512 -> 768)\n"
                        "changed 2 00002_villain.TMCL (300 -> 700)\n"
                        "changed 4 0004.dat (4 -> 4)\n"
                        "added 5 0005.dat\n"
                        "Wrote 4 files to mod; ngpcImportDir cannot add entries, so it skips the 1 added.\n"
                        "Changed 3, added 1, removed 0, unchanged 2.\n"));
    // The files carry the names of the new archive. In the old one entry 1 is called
    // 00001_hero.TMC, and the content of 00001_villain.TMC must still end up in it. Entry 3 is
    // unchanged and so has no file.
    const std::map<std::string, Bytes> expected = {{"00001_villain.TMC", edited[1]},
                                                   {"00002_villain.TMCL", edited[2]},
                                                   {"0004.dat", edited[4]},
                                                   {"0005.dat", edited[5]}};
    EXPECT_EQ(test_support::readTree("mod"), expected);
    const test_support::ToolRun import = runTool({"ngpcImportDir", "mod", "old.bin"});
    // The folder also holds 0005.dat, for which the old archive has no entry; skipping it is no
    // failure of the import.
    EXPECT_EQ(import.exitStatus, 0) << import.output;
    // All five old entries now match. Entry 5 is still listed as added and keeps the status at 1.
    const test_support::ToolRun after = runTool({"ngpcDiff", "old.bin", "new.bin"});
    EXPECT_EQ(after.exitStatus, 1);
    EXPECT_EQ(after.output, toolLines("added 5 0005.dat\nChanged 0, added 1, removed 0, unchanged 5.\n"));
}

// Two archives whose entries 0 and 1 differ, so that the mod folder gets 0000.dat, then 0001.dat.
const Contents kBefore = {textBytes("zero"), textBytes("one"), textBytes("two")};
// The edits keep the lengths, and entry 2 is the same in both, so a mod of these two consists of
// exactly two files.
const Contents kAfter = {textBytes("ZERO"), textBytes("ONE"), textBytes("two")};
// These two texts stand around the line about the folder: a test puts what it expects to be
// written, or refused, between them.
const char* const kBothChanged = "changed 0 0000.dat (4 -> 4)\nchanged 1 0001.dat (3 -> 3)\n";
const char* const kCounts = "Changed 2, added 0, removed 0, unchanged 1.\n";

// Either archive at an output name, by that very name or by a second name of its file, is not
// written over, even with --force: the mod folder is then left without the files written first.
TEST(DiffExtractE2E, NeitherArchiveIsEverAnOutput) {
    // Four runs: either archive takes the place of the second output file, once by that very path
    // and once through a hard link.
    for (const bool oldAtOutput : {true, false}) {
        for (const bool hardLink : {false, true}) {
            ScratchDir dir;
            const std::string what = std::string(oldAtOutput ? "old" : "new") + (hardLink ? ", hard link" : "");
            // The archive that sits at the output name is the old or the new one; the other is
            // written to other.bin, and the two paths are then passed in the right order.
            const Bytes atOutput = archiveOf(oldAtOutput ? kBefore : kAfter);
            fs::create_directory("mod");
            writeFile(hardLink ? "archive.bin" : "mod/0001.dat", atOutput);
            // Both names now lead to one file. The archive is opened as archive.bin, so comparing
            // paths would not notice that writing mod/0001.dat overwrites it.
            if (hardLink) fs::create_hard_link("archive.bin", "mod/0001.dat");
            writeFile("other.bin", archiveOf(oldAtOutput ? kAfter : kBefore));
            const std::string named = hardLink ? "archive.bin" : "mod/0001.dat";
            const std::string oldPath = oldAtOutput ? named : "other.bin";
            const std::string newPath = oldAtOutput ? "other.bin" : named;
            // The archive itself, or its link, makes the folder non-empty, so without --force the
            // run ends before any entry is compared: the output has neither lines of changes nor
            // counts.
            const test_support::ToolRun refused = runTool({"ngpcDiff", oldPath, newPath, "--extract", "mod"});
            EXPECT_EQ(refused.exitStatus, 1) << what;
            EXPECT_EQ(refused.output, toolLines("ERROR!! The output directory mod already holds files; nothing is "
                                                "written (--force writes over them).\n"))
                << what;
            // With --force entry 0 is written as 0000.dat, then entry 1 meets the archive. The run
            // gives up the whole mod and removes the one file written so far, so that no half of a
            // mod is left behind. The counts are still printed.
            const test_support::ToolRun run = runTool({"ngpcDiff", oldPath, newPath, "--extract", "mod", "--force"});
            EXPECT_EQ(run.exitStatus, 1) << what;
            EXPECT_EQ(
                run.output,
                toolLines(std::string(kBothChanged) +
                          "ERROR!! Entry 1: the output file mod/0001.dat is the archive being read; not written.\n"
                          "Wrote nothing to mod: a file could not be written, so the 1 written before it are "
                          "removed.\n" +
                          kCounts))
                << what;
            // Compares the bytes of the archive at the output name, which must survive both runs.
            EXPECT_EQ(readFile("mod/0001.dat"), atOutput) << what;
            EXPECT_FALSE(fs::exists("mod/0000.dat")) << what;
        }
    }
}

// Files of an earlier run are not mixed into a new mod without a word: a folder that holds any
// file is refused unless --force, which replaces the files of the mod's names and keeps the rest.
TEST(DiffExtractE2E, AModFolderThatHoldsFilesIsRefusedUnlessForced) {
    ScratchDir dir;
    writeFile("old.bin", archiveOf(kBefore));
    writeFile("new.bin", archiveOf(kAfter));
    fs::create_directory("mod");
    // A folder that exists but is empty is accepted without --force.
    const test_support::ToolRun intoEmpty = runTool({"ngpcDiff", "old.bin", "new.bin", "--extract", "mod"});
    EXPECT_EQ(intoEmpty.exitStatus, 1);
    EXPECT_EQ(intoEmpty.output, toolLines(std::string(kBothChanged) + "Wrote 2 files to mod.\n" + kCounts));
    // Three states for the next runs: 0001.dat is a name the mod will write, 0002.dat is not, as
    // entry 2 is unchanged, and 0000.dat is missing.
    writeFile("mod/0001.dat", textBytes("earlier"));
    writeFile("mod/0002.dat", textBytes("stale"));
    fs::remove("mod/0000.dat");
    const test_support::ToolRun refused = runTool({"ngpcDiff", "old.bin", "new.bin", "--extract", "mod"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.output, toolLines("ERROR!! The output directory mod already holds files; nothing is written "
                                        "(--force writes over them).\n"));
    // The missing 0000.dat must not have come back: a refusal comes before the first write, not at
    // the first name already taken.
    EXPECT_EQ(test_support::readTree("mod"),
              (std::map<std::string, Bytes>{{"0001.dat", textBytes("earlier")}, {"0002.dat", textBytes("stale")}}));
    const test_support::ToolRun forced = runTool({"ngpcDiff", "old.bin", "new.bin", "--extract", "mod", "--force"});
    EXPECT_EQ(forced.exitStatus, 1);
    EXPECT_EQ(forced.output, toolLines(std::string(kBothChanged) + "Wrote 2 files to mod.\n" + kCounts));
    // Both files of the mod hold the new content, and the stale 0002.dat, which is not part of it,
    // is neither replaced nor deleted.
    EXPECT_EQ(test_support::readTree("mod"),
              (std::map<std::string, Bytes>{
                  {"0000.dat", textBytes("ZERO")}, {"0001.dat", textBytes("ONE")}, {"0002.dat", textBytes("stale")}}));
    // Without a folder to write to there is nothing to force, so this is an error in the words,
    // with status 2.
    const test_support::ToolRun alone = runTool({"ngpcDiff", "old.bin", "new.bin", "--force"});
    EXPECT_EQ(alone.exitStatus, 2);
    EXPECT_NE(alone.errors.find("--force needs --extract"), std::string::npos);
}

// A link in the place of the mod folder is refused as the extract refuses one, and nothing is
// written where it points.
TEST(DiffExtractE2E, ALinkInThePlaceOfTheModFolderIsRefused) {
    for (const bool dangling : {false, true}) {
        ScratchDir dir;
        writeFile("old.bin", archiveOf(kBefore));
        writeFile("new.bin", archiveOf(kAfter));
        if (!dangling) fs::create_directory("elsewhere");
        // The target need not exist to make the link, so the same line serves the dangling case,
        // where "elsewhere" was not created.
        fs::create_directory_symlink("elsewhere", "mod");
        const test_support::ToolRun run = runTool({"ngpcDiff", "old.bin", "new.bin", "--extract", "mod"});
        EXPECT_EQ(run.exitStatus, 1) << dangling;
        EXPECT_EQ(run.output, toolLines("ERROR!! Can't create the output directory mod\n")) << dangling;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status("mod"))) << dangling;
        // A dangling link must not lead to its target being created, and an existing target must
        // stay.
        EXPECT_EQ(fs::exists("elsewhere"), !dangling) << dangling;
        // is_empty() throws for a path that does not exist, so it is asked only where there is a
        // target.
        if (!dangling) {
            EXPECT_TRUE(fs::is_empty("elsewhere")) << dangling;
        }
    }
}

// The JSON document, written as it goes, is byte for byte the whole document dumped at once.
TEST(DiffE2E, JsonIsTheWholeDocumentDumpedAtOnce) {
    ScratchDir dir;
    Bytes damaged = archiveOf(oldContents());
    damaged.resize(damaged.size() - 2);  // the last entry's stored bytes run past the end
    Contents edited = oldContents();
    edited[2] = Bytes(10, 'x');
    edited.push_back(textBytes("five"));
    writeFile("old.bin", damaged);
    writeFile("new.bin", archiveOf(edited));
    writeFile("same.bin", archiveOf(oldContents()));
    // Equal archives give a document without entries, the second case has entries and a problem,
    // and the last two repeat both with --extract. These cover the lists being empty and filled,
    // where commas and brackets are easily misplaced when written piece by piece.
    const std::vector<std::vector<std::string>> cases = {
        {"ngpcDiff", "same.bin", "same.bin", "--json"},
        {"ngpcDiff", "old.bin", "new.bin", "--json"},
        {"ngpcDiff", "old.bin", "new.bin", "--json", "--extract", "mod"},
        {"ngpcDiff", "same.bin", "same.bin", "--json", "--extract", "unchanged"},
    };
    for (const std::vector<std::string>& words : cases) {
        const test_support::ToolRun run = runTool(words);
        const std::string what = words[1] + " " + words.back();
        EXPECT_EQ(run.exitStatus, words[1] == "same.bin" ? 0 : 1) << what;
        // ordered_json keeps the keys in the order read, so dumping gives back the tool's own
        // order; the plain json type would sort them. The false makes a parse error return a
        // discarded value instead of throwing, which the next line checks.
        const auto document = nlohmann::ordered_json::parse(run.output, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << what << run.output;
        // Compares every byte, including the indentation of two spaces and the single newline at
        // the end.
        EXPECT_EQ(run.output, toolLines(document.dump(2) + "\n")) << what;
        // Only old.bin is damaged, in one entry, so the runs that read it report one problem and
        // the others none.
        EXPECT_EQ(document["problems"].size(), words[1] == "old.bin" ? 1u : 0u) << what;
    }
}

}  // namespace
