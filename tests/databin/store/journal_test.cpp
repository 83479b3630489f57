// The rollback journal when it must not be applied: torn, or written for another state of the
// archive; and the names a folder import takes entries from.
#include "databin/store/journal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "databin/store/archive_update.h"
#include "support/import_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::Bytes;
namespace fs = std::filesystem;

// Writes the journal of an update that would replace entry 3 (last in the file) of `archive`.
void journalFor(const Bytes& archive) {
    archive_builder::writeFile("archive.bin", archive);
    const std::optional<platform::File> file = platform::File::openForRead("archive.bin");
    DataBin dataBin;
    ASSERT_TRUE(loadIndexFrom(dataBin, *file));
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
    const bool ok = settleUnfinishedUpdate("archive.bin");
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

}  // namespace
}  // namespace databin
