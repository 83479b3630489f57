// Rows dragged out: the entries in entry order under the unpack's names, written as ngpcExtract
// writes them (a model's companion named after its model even when dragged alone), and a large
// drop shown with its progress.
#include "gui/model/drag_out.h"

#include <gtest/gtest.h>

#include "archive_builder/archive_builder.h"
#include "databin/store/archive_reading.h"
#include "gui/model/message_events.h"
#include "support/scratch_dir.h"

namespace gui {
namespace {

using archive_builder::textBytes;

struct DragOutTest : testing::Test {
    void SetUp() override {
        archive_builder::ArchiveBuilder builder;
        // Entries are numbered in the order they are added: 0 is "zero", 1 the model, 2 its
        // companion and 3 "three". The companion has to follow the model directly, since its .TMCL
        // name comes from that neighbour.
        builder.add(archive_builder::storedEntry(textBytes("zero")));
        builder.add(archive_builder::storedEntry(archive_builder::modelContent("chara", 0x80)));
        builder.add(archive_builder::compressedEntry(textBytes("the model's companion, compressed, compressed")));
        builder.add(archive_builder::storedEntry(textBytes("three")));
        ASSERT_TRUE(archive_builder::writeFile("DATA.BIN", builder.build()));
        MessageEvents events;
        std::optional<databin::OpenArchive> archive = databin::openArchive("DATA.BIN", events);
        ASSERT_TRUE(archive);
        rows.setListing(databin::makeListing(*archive));
        // The reversed order makes row numbers differ from entry numbers: row 0 is entry 3 and row
        // 3 is entry 0. Code that mixed up the two would fail in the tests below.
        rows.sortBy(Column::Number, false);  // shown last entry first
    }
    test_support::ScratchDir scratch;
    ArchiveRows rows;
};

TEST_F(DragOutTest, TheDraggedRowsAreTheirEntriesInEntryOrder) {
    const DraggedEntries dragged = draggedEntries(rows, {0, 1, 3});  // entries 3, 2 and 0
    EXPECT_EQ(dragged.entryNumbers, (std::vector<std::uint32_t>{0, 2, 3}));
    ASSERT_EQ(dragged.names.size(), 3u);
    EXPECT_EQ(dragged.names[0], "0000.dat");
    // Only the ending is checked here. It shows that the companion is recognised although the
    // model, row 2, is not among the dragged rows.
    EXPECT_TRUE(dragged.names[1].ends_with(".TMCL")) << dragged.names[1];
    EXPECT_EQ(dragged.names[2], "0003.dat");
    // These are content sizes, so the compressed companion counts with its full 45 bytes and not
    // with what it takes in the archive.
    EXPECT_EQ(dragged.contentBytes, 4 + 45 + 5u);
    // The separator is passed in, so the Windows form of the paths can be checked on any platform.
    EXPECT_EQ(draggedPaths(dragged, "C:\\t", '\\'),
              (std::vector<std::string>{"C:\\t\\0000.dat", "C:\\t\\" + dragged.names[1], "C:\\t\\0003.dat"}));
}

TEST_F(DragOutTest, TheFilesWrittenAreTheDraggedNamesWithTheEntriesContent) {
    const DraggedEntries dragged = draggedEntries(rows, {1, 3});  // the companion alone, and entry 0
    std::string lines;
    ASSERT_TRUE(writeEntryFiles("DATA.BIN", dragged.entryNumbers, "out", lines)) << lines;
    const auto written = test_support::readTree("out");
    // Exactly two files: the model that lends the companion its name is not written along with it.
    ASSERT_EQ(written.size(), 2u);
    // The names promised for the drag and the names on disk must agree, because whoever receives
    // the drop looks for the files under the promised ones. Looking up the dragged names in the
    // written tree checks that.
    EXPECT_EQ(written.at(dragged.names[0]), textBytes("zero"));
    EXPECT_EQ(written.at(dragged.names[1]), textBytes("the model's companion, compressed, compressed"));

    // An archive that cannot be opened is reported by the false result together with a text for
    // the user.
    EXPECT_FALSE(writeEntryFiles("missing.bin", dragged.entryNumbers, "none", lines));
    EXPECT_NE(lines, "");
}

TEST_F(DragOutTest, AStoppedWriteIsNoDrop) {
    // An observer that asks for a stop from the first question on. The archive itself is in order,
    // so the false result below can only come from the stop.
    struct Stop : databin::ProgressObserver {
        void update(const databin::WalkProgress&) override {}
        void clear() override {}
        bool stopRequested() const override { return true; }
    } stop;
    std::string lines;
    EXPECT_FALSE(writeEntryFiles("DATA.BIN", {0, 1, 2, 3}, "out", lines, &stop));
}

TEST(DragOutTexts, ALargeDropShowsItsProgress) {
    struct Case {
        std::size_t entries;
        std::uint64_t bytes;
        bool progress;
    };
    // Either limit is enough by itself, and reaching it already counts: one entry less and one
    // byte less stays quiet, while exactly kQuietDropEntries entries with no bytes shows progress.
    const Case cases[] = {
        {1, 0, false},
        {kQuietDropEntries - 1, kQuietDropBytes - 1, false},
        {kQuietDropEntries, 0, true},
        {1, kQuietDropBytes, true},
    };
    for (const Case& c : cases) {
        DraggedEntries dragged;
        // The decision looks at how many entries there are and at their bytes, so the numbers
        // themselves can all stay 0.
        dragged.entryNumbers.resize(c.entries);
        dragged.contentBytes = c.bytes;
        EXPECT_EQ(dropShowsProgress(dragged), c.progress) << c.entries << " entries, " << c.bytes << " bytes";
    }
    DraggedEntries thousands;
    thousands.entryNumbers.resize(3000);
    EXPECT_EQ(dropProgressTitle(thousands), "Writing 3,000 entries");
    // The first two values are the entries done and the entry count, the fifth is the content
    // bytes. The two zeros between them are stored sizes, which this line does not show.
    EXPECT_EQ(dropProgressLine({1234, 3000, 0, 0, 5000000}), "1,234 of 3,000 entries, 5,000,000 bytes");
}

}  // namespace
}  // namespace gui
