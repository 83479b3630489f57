// The folder import end to end: the real binary in a scratch directory, standard output and the
// archive compared byte for byte; and a journal left by a killed update, rolled back by the
// next command.
#include <gtest/gtest.h>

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
using test_support::ImportArchive;
using test_support::runTool;
using test_support::ScratchDir;
using test_support::toolLines;
using test_support::Tree;
namespace fs = std::filesystem;

// Runs the real tool's folder import and judges it by its exit status, its printed text, the
// archive's bytes and what a later unpack gives. A test writes an archive of known content, fills
// a folder with files named after entries, imports that folder, then looks at the archive again,
// often by unpacking it. The paths are relative, so a ScratchDir has to be made before a helper or
// the tool touches a file. Refusals and dry runs must leave the archive's bytes as they were, and
// a run cut off midway must be undone through its journal.
const std::string kArchive = "archive.bin";

// The old _outData goes first: files a test edited or added there would otherwise be read back as
// if the archive held them. The tree is moved out by hand, because returning a member of a local
// object copies it otherwise.
Tree unpackTree(const std::string& expectedOutput = "") {
    fs::remove_all("_outData");
    test_support::Unpacked unpacked = test_support::unpackWithTool(kArchive);
    EXPECT_EQ(unpacked.output, toolLines(expectedOutput));
    return std::move(unpacked.tree);
}

// The archive unpacked into _outData/, with the names the unpack gives it.
ImportArchive unpackedArchive() {
    const ImportArchive archive = test_support::importArchive();
    writeFile(kArchive, archive.bytes);
    (void)unpackTree();
    return archive;
}

TEST(ImportDirE2E, ReplacesTheChangedFilesSkipsTheOthersAndUnpacksToTheFolder) {
    ScratchDir dir;
    (void)unpackedArchive();
    const Bytes edited = test_support::compressibleContent(80, 4000);
    const Bytes noise = test_support::incompressibleContent(81, 300);
    writeFile("_outData/0001.dat", edited);
    writeFile("_outData/00003_crate.TMCL", noise);
    writeFile("_outData/notes.txt", archive_builder::textBytes("mine"));
    writeFile("_outData/0099.dat", archive_builder::textBytes("too far"));
    // Read as a file, this would be a second name for entry 2 beside 00002_crate.TMC, and two
    // files for one entry stop the import.
    fs::create_directory("_outData/0002.dat");  // a folder is not a file of the import
    const Tree edits = test_support::readTree("_outData");
    const test_support::ToolRun run = runTool({"ngpcImportDir", "_outData", kArchive});
    EXPECT_EQ(run.exitStatus, 0);
    const std::string editedStored = std::to_string(archive_builder::zlibCompress(edited).size());
    EXPECT_EQ(run.output, toolLines("Skipped 0099.dat: the archive has no entry 99.\n"
                                    "Skipped notes.txt: not an entry's name.\n"
                                    "Replaced entry 1 with 0001.dat: 4000 bytes (" +
                                    editedStored +
                                    " stored).\n"
                                    "Replaced entry 3 with 00003_crate.TMCL: 300 bytes (300 stored).\n"
                                    "Replaced 2, unchanged 2, skipped 2.\n"));
    // The skipped files must not reach the archive, so a fresh unpack gives the edited folder
    // without these two.
    Tree expected = edits;
    expected.erase("notes.txt");
    expected.erase("0099.dat");
    EXPECT_EQ(unpackTree(), expected);
    EXPECT_FALSE(fs::exists(kArchive + "-journal"));
}

// The folder is given with a slash at its end, which must not change how its files are found. All
// four entries compare equal, so there is nothing to write and the archive must match to the byte,
// not just in content.
TEST(ImportDirE2E, AnUneditedUnpackGoesBackWithoutChangingAByte) {
    ScratchDir dir;
    const ImportArchive archive = unpackedArchive();
    const test_support::ToolRun run = runTool({"ngpcImportDir", "_outData/", kArchive});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, toolLines("Replaced 0, unchanged 4, skipped 0.\n"));
    EXPECT_EQ(readFile(kArchive).value(), archive.bytes);
}

// Output must match in full, while errorsHave is only searched for in standard error, as the usage
// text may say more. Exit status 1 marks the folder that cannot be read; the other refusals here
// give 2.
TEST(ImportDirE2E, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitStatus;
        std::string output;
        std::string errorsHave;
    };
    // With missing.bin the folder still holds the clash of 0001.dat and 01.dat, yet only the
    // archive's error is expected: the import must report the archive before the clash.
    const Case cases[] = {
        {"two files name one entry",
         {"ngpcImportDir", "_outData", kArchive},
         2,
         "ERROR!! 0001.dat and 01.dat both name entry 1.\n",
         ""},
        {"no archive",
         {"ngpcImportDir", "_outData", "missing.bin"},
         2,
         "ERROR!! Can't read the databin file missing.bin\n",
         ""},
        {"no folder", {"ngpcImportDir", "missing", kArchive}, 1, "ERROR!! Can't read the folder missing\n", ""},
        {"no words", {"ngpcImportDir"}, 2, "", "usage: databin ngpcImportDir DIR ARCHIVE"},
        {"one word", {"ngpcImportDir", "_outData"}, 2, "", "usage: databin ngpcImportDir DIR ARCHIVE"},
        {"three words",
         {"ngpcImportDir", "_outData", kArchive, "x"},
         2,
         "",
         "usage: databin ngpcImportDir DIR ARCHIVE"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const ImportArchive archive = unpackedArchive();
        writeFile("_outData/0001.dat", archive_builder::textBytes("changed"));
        // Leading zeros do not make another entry: 01.dat and 0001.dat both read as 1.
        writeFile("_outData/01.dat", archive_builder::textBytes("changed too"));
        const test_support::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name;
        EXPECT_EQ(run.output, toolLines(c.output)) << c.name;
        EXPECT_NE(run.errors.find(c.errorsHave), std::string::npos) << c.name << ": " << run.errors;
        EXPECT_EQ(readFile(kArchive).value(), archive.bytes) << c.name;
    }
}

// A folder import killed just after it began changing the archive leaves its journal; whatever
// command comes next rolls the archive back first, says so, then does its own work.
TEST(ImportDirE2E, TheNextCommandRollsBackAKilledUpdate) {
    const std::string rolledBack = "Rolled back an unfinished update of archive.bin.\n";
    struct Next {
        std::vector<std::string> args;
        std::string output;
        bool archiveAsBefore;  // the import appends entry 0's same content anew
    };
    // _outData still holds the original files, so the second command finds all four entries
    // unchanged once the rollback is done. The third writes entry 0 again with its own 3000 bytes,
    // which leaves the unpacked files alike but not the archive's bytes.
    const Next nexts[] = {
        {{"ngpcUnpack", kArchive}, rolledBack, true},
        {{"ngpcImportDir", "_outData", kArchive}, rolledBack + "Replaced 0, unchanged 4, skipped 0.\n", true},
        {{"ngpcImport", "_outData/0000.dat", kArchive, "0"},
         rolledBack + "Info: dat size = 3000\n\nSuccess!!\n\n",
         false},
    };
    for (const Next& next : nexts) {
        ScratchDir dir;
        const ImportArchive archive = unpackedArchive();
        const Tree before = test_support::readTree("_outData");
        fs::create_directory("edits");
        writeFile("edits/0001.dat", test_support::compressibleContent(82, 5000));
        writeFile("edits/00003_crate.TMCL", test_support::compressibleContent(83, 5000));
        // The first step at which the killed import leaves the archive changed and its journal beside it.
        for (unsigned step = 1;; ++step) {
            // A try cut at an earlier step may have changed the archive, so each one starts from
            // the original bytes.
            writeFile(kArchive, archive.bytes);
            const test_support::ChildResult cut =
                test_support::runCommandInChild({"ngpcImportDir", "edits", kArchive}, step);
            // A child that ends without being cut at its step has run past the last one, so the
            // search stops here instead of looping forever.
            ASSERT_TRUE(cut.endedAtStep) << "the import never changed the archive";
            // Both conditions are needed: with the archive still unchanged there is nothing to see
            // undone, and without a journal there is nothing to undo it with.
            if (readFile(kArchive).value() != archive.bytes && fs::exists(kArchive + "-journal")) break;
            // A journal left by this try would be found by the next child, which would then start
            // with a rollback instead of a plain import.
            fs::remove(kArchive + "-journal");
        }
        const test_support::ToolRun run = runTool(next.args);
        EXPECT_EQ(run.exitStatus, 0) << next.args[0];
        EXPECT_EQ(run.output, toolLines(next.output)) << next.args[0];
        EXPECT_FALSE(fs::exists(kArchive + "-journal")) << next.args[0];
        // unpackTree expects no output here, so this also shows that the rollback is announced
        // once and not again by a later command.
        EXPECT_EQ(unpackTree(), before) << next.args[0];
        if (next.archiveAsBefore) {
            EXPECT_EQ(readFile(kArchive).value(), archive.bytes) << next.args[0];
        }
    }
}

}  // namespace

namespace {

// The first test's edits: entry 1 changed, the companion (entry 3) changed.
struct Edits {
    // Members are initialised in the order they are declared, so edited has to stay above
    // editedStored, which is computed from it.
    Bytes edited = test_support::compressibleContent(90, 4000);
    Bytes noise = test_support::incompressibleContent(91, 300);
    std::string editedStored = std::to_string(archive_builder::zlibCompress(edited).size());

    void writeInto(const std::string& folder) const {
        fs::create_directories(folder);
        writeFile(folder + "/0001.dat", edited);
        writeFile(folder + "/00003_crate.TMCL", noise);
    }
    // The text the tool prints when these two files are the whole folder. The verb is \"Would
    // replace\" for a dry run and \"Replaced\" for a real one; a test with further files has to
    // adjust the counts itself.
    std::string lines(const std::string& verb) const {
        return verb + " entry 1 with 0001.dat: 4000 bytes (" + editedStored + " stored).\n" + verb +
               " entry 3 with 00003_crate.TMCL: 300 bytes (300 stored).\n" + verb + " 2, unchanged 0, skipped 0.\n";
    }
};

// The real run follows on the same archive, so the dry run's lines are checked against the output
// they foretell, stored sizes included. Had the dry run written anything, the real one would find
// the files unchanged.
TEST(ImportDirE2E, ADryRunPrintsTheRealRunsLinesAndChangesNothing) {
    ScratchDir dir;
    const ImportArchive archive = test_support::importArchive();
    writeFile(kArchive, archive.bytes);
    const Edits edits;
    edits.writeInto("mod");
    writeFile("mod/00002_crate.TMC", archive.contents[2]);  // unchanged: read and compared all the same
    const test_support::ToolRun dry = runTool({"ngpcImportDir", "mod", kArchive, "--dry-run"});
    EXPECT_EQ(dry.exitStatus, 0);
    std::string expected = edits.lines("Would replace");
    // Edits::lines counts only its own two files. The 11 characters of "unchanged 0" are swapped
    // for the same text with a 1, for entry 2's file.
    expected.replace(expected.find("unchanged 0"), 11, "unchanged 1");
    EXPECT_EQ(dry.output, toolLines(expected));
    EXPECT_EQ(readFile(kArchive).value(), archive.bytes);
    EXPECT_FALSE(fs::exists(kArchive + "-journal"));
    const test_support::ToolRun real = runTool({"ngpcImportDir", "mod", kArchive});
    expected = edits.lines("Replaced");
    expected.replace(expected.find("unchanged 0"), 11, "unchanged 1");
    EXPECT_EQ(real.output, toolLines(expected));
}

// A mod applied with a backup, and taken out again by importing the backup.
TEST(ImportDirE2E, ABackupHoldsTheReplacedEntriesAndPutsThemBack) {
    ScratchDir dir;
    const ImportArchive archive = unpackedArchive();
    const Tree before = test_support::readTree("_outData");
    const Edits edits;
    edits.writeInto("mod");
    const test_support::ToolRun run = runTool({"ngpcImportDir", "mod", kArchive, "--backup", "bak"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, toolLines(edits.lines("Replaced")));
    // Only the entries the mod replaces are backed up, under the names an unpack gives them, so
    // the folder can itself be imported.
    const Tree backup = {{"0001.dat", archive.contents[1]}, {"00003_crate.TMCL", archive.contents[3]}};
    EXPECT_EQ(test_support::readTree("bak"), backup);
    const Bytes modded = readFile(kArchive).value();

    // A second mod backed up into the same folder would lose the first one's originals.
    fs::create_directories("before");
    writeFile("before/0001.dat", archive_builder::textBytes("second mod"));
    const test_support::ToolRun second = runTool({"ngpcImportDir", "before", kArchive, "--backup", "bak"});
    EXPECT_EQ(second.exitStatus, 2);
    EXPECT_EQ(second.output, toolLines("ERROR!! The backup folder bak already holds 0001.dat; nothing is changed.\n"));
    // The refusal has to come before any write: the archive keeps the first mod, and bak keeps the
    // originals.
    EXPECT_EQ(readFile(kArchive).value(), modded);
    EXPECT_EQ(test_support::readTree("bak"), backup);

    const test_support::ToolRun undo = runTool({"ngpcImportDir", "bak", kArchive});
    EXPECT_EQ(undo.exitStatus, 0);
    // Gives the size an entry should be stored with: the zlib stream if it is shorter, else the
    // content itself, ties included. For 300 bytes whose stream would take 311, the line ends in
    // 300 bytes (300 stored).
    const auto sizes = [](const Bytes& content) {
        const std::size_t stream = archive_builder::zlibCompress(content).size();
        return std::to_string(content.size()) + " bytes (" +
               std::to_string(stream < content.size() ? stream : content.size()) + " stored).\n";
    };
    EXPECT_EQ(undo.output, toolLines("Replaced entry 1 with 0001.dat: " + sizes(archive.contents[1]) +
                                     "Replaced entry 3 with 00003_crate.TMCL: " + sizes(archive.contents[3]) +
                                     "Replaced 2, unchanged 0, skipped 0.\n"));
    // Contents are compared here and not the archive's bytes, as putting an entry back need not
    // put its data at its old place.
    EXPECT_EQ(unpackTree(), before);
}

// A backup cut short before the archive changed leaves files that hold the entries' content as it
// still is: the next run keeps them. A file with any other bytes, a cut one too, is not the
// entry's content now and stops the run.
TEST(ImportDirE2E, ABackupFileHoldingTheEntryAsItIsIsKeptAndAnyOtherStopsTheRun) {
    struct LeftFile {
        const char* name;
        bool matches;  // holds the entry's content as it is
    };
    // The wrong files are one byte short, one byte long or empty, so a check that compared just
    // the common beginning would accept all three and fail here.
    const std::vector<LeftFile> cases = {{"the entry's content", true},
                                         {"the content cut short", false},
                                         {"the content and one byte more", false},
                                         {"an empty file", false}};
    for (const LeftFile& left : cases) {
        ScratchDir dir;
        const ImportArchive archive = unpackedArchive();
        const Edits edits;
        edits.writeInto("mod");
        Bytes leftBytes = archive.contents[1];
        // The names are char pointers; the std::string on one side makes == compare the text
        // instead of the addresses.
        if (left.name == std::string("the content cut short")) leftBytes.pop_back();
        if (left.name == std::string("the content and one byte more")) leftBytes.push_back('x');
        if (left.name == std::string("an empty file")) leftBytes.clear();
        fs::create_directories("bak");
        writeFile("bak/0001.dat", leftBytes);
        const test_support::ToolRun run = runTool({"ngpcImportDir", "mod", kArchive, "--backup", "bak"});
        if (left.matches) {
            EXPECT_EQ(run.exitStatus, 0) << left.name;
            EXPECT_EQ(run.output, toolLines(edits.lines("Replaced"))) << left.name;
            const Tree backup = {{"0001.dat", archive.contents[1]}, {"00003_crate.TMCL", archive.contents[3]}};
            EXPECT_EQ(test_support::readTree("bak"), backup) << left.name;
        } else {
            EXPECT_EQ(run.exitStatus, 2) << left.name;
            EXPECT_EQ(run.output,
                      toolLines("ERROR!! The backup folder bak already holds 0001.dat; nothing is changed.\n"))
                << left.name;
            EXPECT_EQ(readFile(kArchive).value(), archive.bytes) << left.name;
            // 00003_crate.TMCL must not appear either: the clash on 0001.dat stops the run before
            // another backup file is left behind.
            EXPECT_EQ(test_support::readTree("bak"), (Tree{{"0001.dat", leftBytes}})) << left.name;
        }
    }
}

// A file name that fits its entry by number but not by kind, and the name the archive gives that
// entry, which the message quotes.
struct MisfitCase {
    const char* name;
    std::string fileName;
    std::string entry;
    std::string archiveName;
};

// Files whose names the archive contradicts stop the import before any change, unless --force.
TEST(ImportDirE2E, AFolderMadeForAnotherArchiveIsCaught) {
    // Entry 1 is plain data, entry 2 a model and entry 3 a companion. Each number is in range and
    // each file stands alone in its folder, so nothing but the kind in the name can give the
    // misfit away.
    const std::vector<MisfitCase> cases = {
        {"a model name for a plain entry", "00001_hero.TMC", "1", "0001.dat"},
        {"a companion name for a plain entry", "00001_hero.TMCL", "1", "0001.dat"},
        {"a .dat name for a model", "0002.dat", "2", "00002_crate.TMC"},
        {"a .dat name for a companion", "0003.dat", "3", "00003_crate.TMCL"},
        {"a model name for a companion", "00003_crate.TMC", "3", "00003_crate.TMCL"},
    };
    for (const MisfitCase& misfit : cases) {
        ScratchDir dir;
        const ImportArchive archive = test_support::importArchive();
        writeFile(kArchive, archive.bytes);
        fs::create_directories("mod");
        writeFile("mod/" + misfit.fileName, archive_builder::textBytes("from elsewhere"));
        const test_support::ToolRun run = runTool({"ngpcImportDir", "mod", kArchive});
        EXPECT_EQ(run.exitStatus, 2) << misfit.name;
        EXPECT_EQ(run.output, toolLines("ERROR!! " + misfit.fileName + " does not fit entry " + misfit.entry +
                                        " of archive.bin, which the archive names " + misfit.archiveName +
                                        ": is the folder made for another archive? Nothing is changed; --force puts "
                                        "it back anyway.\n"))
            << misfit.name;
        EXPECT_EQ(readFile(kArchive).value(), archive.bytes) << misfit.name;
        // The folder and archive are the same as in the refused run, so --force alone makes the
        // difference.
        const test_support::ToolRun forced = runTool({"ngpcImportDir", "mod", kArchive, "--force"});
        EXPECT_EQ(forced.exitStatus, 0) << misfit.name << forced.output;
    }
}

// Only the kind in a file's name has to fit the entry; the part after the number is free. The new
// model carries the name barrel in its content, and the unpack names the file from there, so
// finding 00002_barrel.TMC also shows the new content in place.
TEST(ImportDirE2E, AModelMayBeRenamed) {
    ScratchDir dir;
    const ImportArchive archive = test_support::importArchive();
    writeFile(kArchive, archive.bytes);
    fs::create_directories("mod");
    const Bytes renamed = archive_builder::modelContent("barrel", 0x200);
    writeFile("mod/00002_barrel.TMC", renamed);
    writeFile("mod/00003_barrel.TMCL", archive.contents[3]);
    const test_support::ToolRun run = runTool({"ngpcImportDir", "mod", kArchive});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(unpackTree().at("00002_barrel.TMC"), renamed);
}

// A backup must put back exactly what it replaces. An entry whose stream breaks midway would be
// backed up as its readable part, and that put back is another entry, while its stored bytes,
// named by no record any more, go at the next compaction: such an entry stops the run before any
// change, in a dry run too, unless --force, which backs up what can be read.
TEST(ImportDirE2E, ADamagedEntryStopsABackupUnlessForced) {
    struct Case {
        const char* name;
        std::vector<std::string> extraWords;
        bool readablePartLeft;  // bak/0001.dat holds what can be read of the entry already
        bool stopped;
    };
    // The third case holds a backup file equal to what can be read of the entry. That must not
    // count as a good backup, though a file matching an undamaged entry is kept in other runs.
    const std::vector<Case> cases = {
        {"a run", {}, false, true},
        {"a dry run", {"--dry-run"}, false, true},
        {"a run with the readable part left in the backup folder", {}, true, true},
        {"a forced run", {"--force"}, false, false},
    };
    const Bytes content = test_support::compressibleContent(90, 3000);
    const Bytes stream = archive_builder::zlibCompress(content);
    for (const Case& c : cases) {
        ScratchDir dir;
        archive_builder::ArchiveBuilder builder;
        builder.add(archive_builder::storedEntry(archive_builder::textBytes("zero")));
        builder.add(archive_builder::compressedEntry(content));
        archive_builder::Placement placement;
        Bytes archive = builder.build(&placement);
        // Flipping every bit of a byte halfway through the stream is sure to change it, and leaves
        // the part before it to be decompressed. The content is then readable in part, which is
        // the case the backup has to catch.
        archive[placement.dataPos[1] + stream.size() / 2] ^= 0xFF;
        writeFile(kArchive, archive);
        // The verify command supplies the damage line, so the test need not know how many bytes
        // come out before the break. Cutting at the first \r or \n works with either line ending.
        const test_support::ToolRun verify = runTool({"ngpcVerify", kArchive});
        const std::string damage = verify.output.substr(0, verify.output.find_first_of("\r\n")) + "\n";
        // With position 0, rfind can match at the start alone, so this asks whether the line
        // begins with the text.
        ASSERT_EQ(damage.rfind("ERROR!! Entry 1: its zlib stream is damaged after ", 0), 0u) << verify.output;
        const Bytes readable = test_support::unpackWithTool(kArchive).tree.at("0001.dat");
        // Were the whole content readable, the forced run's backup would be complete and the cases
        // would prove nothing.
        ASSERT_LT(readable.size(), content.size());
        fs::create_directories("mod");
        writeFile("mod/0001.dat", archive_builder::textBytes("new content"));
        if (c.readablePartLeft) {
            fs::create_directories("bak");
            writeFile("bak/0001.dat", readable);
        }
        std::vector<std::string> words = {"ngpcImportDir", "mod", kArchive, "--backup", "bak"};
        words.insert(words.end(), c.extraWords.begin(), c.extraWords.end());
        const test_support::ToolRun run = runTool(words);
        if (c.stopped) {
            EXPECT_EQ(run.exitStatus, 1) << c.name;
            EXPECT_EQ(run.output, toolLines(damage + "ERROR!! A backup cannot hold entry 1 as it is, so nothing is "
                                                     "changed; --force backs up what can be read.\n"))
                << c.name;
            EXPECT_EQ(readFile(kArchive).value(), archive) << c.name;
            // A stopped run may leave no bak folder at all; a missing one counts as empty here.
            const Tree left = fs::exists("bak") ? test_support::readTree("bak") : Tree{};
            EXPECT_EQ(left, (c.readablePartLeft ? Tree{{"0001.dat", readable}} : Tree{})) << c.name;
        } else {
            EXPECT_EQ(run.exitStatus, 0) << c.name;
            // "new content" has 11 characters and zlib does not make it shorter, so 11 bytes are
            // stored.
            EXPECT_EQ(run.output, toolLines("Replaced entry 1 with 0001.dat: 11 bytes (11 stored).\n"
                                            "Replaced 1, unchanged 0, skipped 0.\n"))
                << c.name;
            EXPECT_EQ(test_support::readTree("bak"), (Tree{{"0001.dat", readable}})) << c.name;
        }
    }
}

// A file longer than is compressed whole goes in in pieces, with the stored bytes a whole
// compression gives: its zlib stream, or the file itself when that is not shorter. Put back
// unchanged, such files are compared with their entries in pieces too.
TEST(ImportDirE2E, LongFilesGoInInPiecesWithTheStoredBytesOfAWholeCompression) {
    ScratchDir dir;
    const ImportArchive archive = test_support::importArchive();
    writeFile(kArchive, archive.bytes);
    // 9 MiB is 9437184 bytes, meant to be over the length that is still compressed whole. One file
    // shrinks and the other does not, so both forms of storage are met.
    const Bytes packable = test_support::compressibleContent(91, std::size_t{9} << 20);
    const Bytes noise = test_support::incompressibleContent(92, std::size_t{9} << 20);
    const Bytes stream = archive_builder::zlibCompress(packable);
    fs::create_directories("mod");
    writeFile("mod/0000.dat", packable);
    writeFile("mod/0001.dat", noise);
    const auto lines = [&](const std::string& verb) {
        return toolLines(verb + " entry 0 with 0000.dat: " + std::to_string(packable.size()) + " bytes (" +
                         std::to_string(stream.size()) + " stored).\n" + verb +
                         " entry 1 with 0001.dat: " + std::to_string(noise.size()) + " bytes (" +
                         std::to_string(noise.size()) + " stored).\n" + verb + " 2, unchanged 0, skipped 0.\n");
    };
    const test_support::ToolRun dryRun = runTool({"ngpcImportDir", "mod", kArchive, "--dry-run"});
    EXPECT_EQ(dryRun.exitStatus, 0);
    EXPECT_EQ(dryRun.output, lines("Would replace"));
    EXPECT_EQ(readFile(kArchive).value(), archive.bytes);
    const test_support::ToolRun run = runTool({"ngpcImportDir", "mod", kArchive});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, lines("Replaced"));
    // Neither entry's old bytes end the archive: both go after its end, one after the other.
    Bytes added = stream;
    added.insert(added.end(), noise.begin(), noise.end());
    const Bytes after = readFile(kArchive).value();
    // Asserted, because the range copied next starts at the old length and would be invalid in a
    // shorter file.
    ASSERT_EQ(after.size(), archive.bytes.size() + added.size());
    EXPECT_EQ(Bytes(after.begin() + static_cast<std::ptrdiff_t>(archive.bytes.size()), after.end()), added);
    EXPECT_EQ(unpackTree().at("0000.dat"), packable);

    // Nothing may be appended for equal content, or each repeat of the import would make the
    // archive grow.
    const test_support::ToolRun again = runTool({"ngpcImportDir", "mod", kArchive});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.output, toolLines("Replaced 0, unchanged 2, skipped 0.\n"));
    EXPECT_EQ(readFile(kArchive).value(), after);
}

}  // namespace
