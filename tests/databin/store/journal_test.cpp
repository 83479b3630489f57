// The rollback journal when it must not be applied: torn, written for another state of the
// archive, or not the archive's own at all (planted, linked, another file's); and what a journal
// is made as.
#include "databin/store/journal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/store/archive_update.h"
#include "support/import_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
namespace fs = std::filesystem;

// Writes the journal of an update that would replace entry 3 (last in the file) of `archive`.
void journalFor(const Bytes& archive) {
    archive_builder::writeFile("archive.bin", archive);
    const std::optional<platform::File> file = platform::File::openForRead("archive.bin");
    DataBin dataBin;
    ASSERT_TRUE(loadIndexFrom(dataBin, *file, console));
    JournalPlan plan{.oldLength = dataBin.archiveSize,
                     .tailPos = dataBin.archiveSize - 40,
                     .indexCrc = indexCrcOf(dataBin),
                     .records = {{dataBin.recordPositions[3], encodeEntry(dataBin.entries[3])}}};
    ASSERT_TRUE(writeJournal("archive.bin-journal", plan, *file));
}

struct Settled {
    bool ok;
    std::string output;
};

Settled settle() {
    testing::internal::CaptureStdout();
    const bool ok = settleUnfinishedUpdate("archive.bin", console);
    return {ok, testing::internal::GetCapturedStdout()};
}

TEST(Journal, AValidJournalRollsBackItsArchive) {
    test_support::ScratchDir dir;
    const Bytes before = test_support::importArchive().bytes;
    journalFor(before);
    Bytes damaged = before;
    damaged.resize(damaged.size() - 10);
    damaged.insert(damaged.end(), 500, 0xEE);
    archive_builder::writeFile("archive.bin", damaged);
    const Settled settled = settle();
    EXPECT_TRUE(settled.ok);
    EXPECT_EQ(settled.output, "Rolled back an unfinished update of archive.bin.\n");
    EXPECT_EQ(archive_builder::readFile("archive.bin").value(), before);
    EXPECT_FALSE(fs::exists("archive.bin-journal"));
}

TEST(Journal, ATornJournalOrOneOfAnotherArchiveIsRemovedAndNotApplied) {
    const Bytes before = test_support::importArchive().bytes;
    Bytes restored = before;  // a backup of another state: one byte of entry 0's record differs
    restored[test_support::importArchive().placement.recordPos[0] + 8] ^= 1;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        Bytes archive;
    };
    const Case cases[] = {
        {"cut short", [] { fs::resize_file("archive.bin-journal", fs::file_size("archive.bin-journal") - 1); }, before},
        {"a flipped byte",
         [] {
             Bytes journal = archive_builder::readFile("archive.bin-journal").value();
             journal[40] ^= 0x80;
             archive_builder::writeFile("archive.bin-journal", journal);
         },
         before},
        {"another state of the archive", [] {}, restored},
        {"a shorter archive", [] {}, Bytes(before.begin(), before.end() - 41)},
    };
    for (const Case& c : cases) {
        test_support::ScratchDir dir;
        journalFor(before);
        c.spoil();
        archive_builder::writeFile("archive.bin", c.archive);
        const Settled settled = settle();
        EXPECT_TRUE(settled.ok) << c.name;
        EXPECT_EQ(settled.output, "") << c.name;
        EXPECT_EQ(archive_builder::readFile("archive.bin").value(), c.archive) << c.name;
        EXPECT_FALSE(fs::exists("archive.bin-journal")) << c.name;
    }
}

TEST(Journal, AJournalBesideAnArchiveThatCannotBeLockedIsRefused) {
    test_support::ScratchDir dir;
    const Bytes before = test_support::importArchive().bytes;
    journalFor(before);
    const std::optional<platform::File> held = lockArchive("archive.bin");
    ASSERT_TRUE(held);
    const Settled settled = settle();
    EXPECT_FALSE(settled.ok);
    EXPECT_EQ(settled.output,
              "ERROR!! archive.bin has an unfinished update, and it cannot be opened for writing to roll it back.\n");
    EXPECT_TRUE(fs::exists("archive.bin-journal"));
}

// An update must not go on with a file that a replacement renamed away from the archive's name.
TEST(Journal, AHeldFileKnowsWhenItsPathNamesAnotherFile) {
    test_support::ScratchDir dir;
    archive_builder::writeFile("archive.bin", Bytes(100, 1));
    archive_builder::writeFile("new.bin", Bytes(100, 2));
    const std::optional<platform::File> held = lockArchive("archive.bin");
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->isAt("archive.bin"));
    fs::rename("new.bin", "archive.bin");
    EXPECT_FALSE(held->isAt("archive.bin"));
    EXPECT_TRUE(lockArchive("archive.bin"));  // the new file is not held by anyone
}

// What an unfinished update of entry 3 leaves behind: rolled back, it would be `before` again.
Bytes cutShortUpdateOf(const Bytes& before) {
    Bytes archive = before;
    archive.resize(archive.size() - 10);
    archive.insert(archive.end(), 500, 0xEE);
    return archive;
}

Settled openToUpdate() {
    testing::internal::CaptureStdout();
    const bool ok = static_cast<bool>(openForUpdate("archive.bin", console));
    return {ok, testing::internal::GetCapturedStdout()};
}

// Each of these lies at the journal's name beside an archive whose update was cut short: none is
// applied or removed. A reading command says so and reads the archive as it is; an update does
// not begin.
TEST(Journal, AFileThatIsNotTheArchivesOwnJournalIsNeitherAppliedNorRemoved) {
    const Bytes before = test_support::importArchive().bytes;
    const Bytes now = cutShortUpdateOf(before);
    const auto moveJournalTo = [](const char* path) { fs::rename("archive.bin-journal", path); };
    struct Case {
        const char* name;
        const char* reason;
        std::function<void()> plant;  // runs after the archive's own journal is written
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a link to the archive's own journal", "a link",
         [&] {
             moveJournalTo("elsewhere");
             fs::create_symlink("elsewhere", "archive.bin-journal");
         }},
        {"a dangling link", "a link",
         [] {
             fs::remove("archive.bin-journal");
             fs::create_symlink("planted-target", "archive.bin-journal");
         }},
        {"a FIFO", "not a regular file",
         [] {
             fs::remove("archive.bin-journal");
             ASSERT_EQ(::mkfifo("archive.bin-journal", 0600), 0);  // opened, it would wait for a writer
         }},
        {"a second name of an old journal", "a file with another name too",
         [] { fs::create_hard_link("archive.bin-journal", "kept-by-someone"); }},
        {"a journal of another file", "written for another file",
         [&] {
             // The same bytes in a new file: a copy of the archive, not the archive.
             archive_builder::writeFile("copy.bin", before);
             fs::rename("copy.bin", "archive.bin");
         }},
        {"another user's journal", "made by a user who cannot write the archive",
         [] { ASSERT_EQ(::chown("archive.bin-journal", 12345, 12345), 0); }, true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a file away
        test_support::ScratchDir dir;
        journalFor(before);
        c.plant();
        archive_builder::writeFile("archive.bin", now);
        const fs::file_status planted = fs::symlink_status("archive.bin-journal");
        const Settled read = settle();
        EXPECT_TRUE(read.ok) << c.name;
        EXPECT_EQ(read.output,
                  std::string("Ignored archive.bin-journal (") + c.reason + "): not the journal of archive.bin.\n")
            << c.name;
        const Settled update = openToUpdate();
        EXPECT_FALSE(update.ok) << c.name;
        EXPECT_EQ(update.output, std::string("ERROR!! archive.bin-journal (") + c.reason +
                                     ") is not the journal of archive.bin; the archive is not changed while it lies "
                                     "there.\n")
            << c.name;
        EXPECT_EQ(archive_builder::readFile("archive.bin").value(), now) << c.name;
        EXPECT_EQ(fs::symlink_status("archive.bin-journal").type(), planted.type()) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status("planted-target"))) << c.name;
    }
}

// A journal that the archive's group may have made, by a user whose groups the system does not
// know (no such user here), cannot be judged: it may hold an update cut short, so neither a read
// nor an update goes on, and nothing is applied or removed.
TEST(Journal, AJournalWhoseMakerCannotBeToldStopsReadsAndUpdates) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    test_support::ScratchDir dir;
    const Bytes before = test_support::importArchive().bytes;
    journalFor(before);
    ASSERT_EQ(::chmod("archive.bin", 0664), 0);
    ASSERT_EQ(::chown("archive.bin-journal", 12345, 12345), 0);
    const Bytes now = cutShortUpdateOf(before);
    archive_builder::writeFile("archive.bin", now);
    const Settled read = settle();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.output,
              "ERROR!! archive.bin-journal (made by a user whose groups are not known) may hold an unfinished update "
              "of archive.bin; the archive is not read while it lies there.\n");
    const Settled update = openToUpdate();
    EXPECT_FALSE(update.ok);
    EXPECT_EQ(update.output,
              "ERROR!! archive.bin-journal (made by a user whose groups are not known) is not the journal of "
              "archive.bin; the archive is not changed while it lies there.\n");
    EXPECT_EQ(archive_builder::readFile("archive.bin").value(), now);
    EXPECT_TRUE(fs::exists("archive.bin-journal"));
}

// A journal that holds nothing to undo never stops a read, even when the archive cannot be
// locked to tidy it away (another update holds it, or the user may only read it).
TEST(Journal, ATornJournalBesideAnArchiveThatCannotBeLockedIsReadPast) {
    test_support::ScratchDir dir;
    const Bytes before = test_support::importArchive().bytes;
    journalFor(before);
    fs::resize_file("archive.bin-journal", fs::file_size("archive.bin-journal") - 1);
    const std::optional<platform::File> held = lockArchive("archive.bin");
    ASSERT_TRUE(held);
    const Settled settled = settle();
    EXPECT_TRUE(settled.ok);
    EXPECT_EQ(settled.output, "");
    EXPECT_TRUE(fs::exists("archive.bin-journal"));
}

// A journal left by a crash of the tool's first journal format (no device and inode, records at
// 0x20) is still rolled back.
TEST(Journal, AJournalOfTheFirstFormatIsStillRolledBack) {
    test_support::ScratchDir dir;
    const Bytes before = test_support::importArchive().bytes;
    journalFor(before);
    Bytes journal = archive_builder::readFile("archive.bin-journal").value();
    journal[6] = '1';
    journal.erase(journal.begin() + 0x20, journal.begin() + 0x30);
    journal.resize(journal.size() - 4);
    const auto crc = static_cast<std::uint32_t>(::crc32(0, journal.data(), static_cast<uInt>(journal.size())));
    for (int shift = 0; shift < 32; shift += 8) journal.push_back(static_cast<std::uint8_t>(crc >> shift));
    archive_builder::writeFile("archive.bin-journal", journal);
    archive_builder::writeFile("archive.bin", cutShortUpdateOf(before));
    const Settled settled = settle();
    EXPECT_EQ(settled.output, "Rolled back an unfinished update of archive.bin.\n");
    EXPECT_EQ(archive_builder::readFile("archive.bin").value(), before);
}

// The journal holds the archive's bytes: it is no more readable than the archive, and it is made
// anew, never written through whatever already lies at its name.
TEST(Journal, IsMadeWithTheArchivesModeAndNeverThroughALink) {
    test_support::ScratchDir dir;
    journalFor(test_support::importArchive().bytes);
    fs::remove("archive.bin-journal");
    fs::permissions("archive.bin", fs::perms::owner_read | fs::perms::owner_write);
    const std::optional<platform::File> file = platform::File::openForRead("archive.bin");
    const JournalPlan plan{.oldLength = 48, .tailPos = 40, .indexCrc = 0, .records = {}};
    ASSERT_TRUE(writeJournal("archive.bin-journal", plan, *file));
    EXPECT_EQ(fs::status("archive.bin-journal").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove("archive.bin-journal");
    fs::create_symlink("planted-target", "archive.bin-journal");
    EXPECT_FALSE(writeJournal("archive.bin-journal", plan, *file));
    EXPECT_FALSE(fs::exists(fs::symlink_status("planted-target")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("archive.bin-journal")));
}

}  // namespace
}  // namespace databin
