// The entry list's rows: filtered by the extract's selectors, sorted by every column, copied as
// tab-separated text, and a selection turned back into selector words.
#include "gui/model/archive_rows.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

databin::ListedEntry entry(std::uint32_t number, std::string name, std::uint32_t size, bool compressed,
                           std::uint64_t dataPos, std::string kind) {
    databin::ListedEntry listed;
    listed.kind = std::move(kind);
    listed.entryNumber = number;
    listed.name = std::move(name);
    listed.size = size;
    // Half the content size gives compressed entries a stored size of their own: 250, 40, 450 and
    // 20 for entries 0 to 3. Sorting by stored size therefore yields another order than sorting by
    // size.
    listed.storedSize = compressed ? size / 2 : size;
    listed.compressed = compressed;
    listed.dataPos = dataPos;
    return listed;
}

ArchiveRows sampleRows() {
    databin::Listing listing;
    // Entries 1 and 3 share the size 40 so that a sort by size has a tie to settle.
    listing.entries = {entry(0, "00000_car.TMC", 500, true, 0x800, "model"),
                       entry(1, "00001_car.TMCL", 40, false, 0x1000, "companion"),
                       entry(2, "0002.dat", 900, true, 0x1800, "data"),
                       entry(3, "0003.dat", 40, true, 0x2000, "tag:SEQ ")};
    // Only entry 3 carries a problem. The last two values are the bytes that decoded and the bytes
    // expected, which the damage cell words as "after 1 of 40 bytes".
    listing.entries[3].problems.push_back({3, databin::EntryFault::StreamDamaged, 1, 40});
    ArchiveRows rows;
    rows.setListing(std::move(listing));
    return rows;
}

// Reads the entry numbers row by row from the top, so one comparison checks both which entries are
// shown and their order.
std::vector<std::uint32_t> shownEntries(const ArchiveRows& rows) {
    std::vector<std::uint32_t> numbers;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) numbers.push_back(rows.entryAt(row).entryNumber);
    return numbers;
}

TEST(ArchiveRows, FilterTakesTheExtractsSelectors) {
    // Words add up rather than narrow: "3 *.TMC" shows entry 3 and entry 0. A pattern must cover
    // the whole name, so "*.TMC" passes over the .TMCL of entry 1. Only the first "kind:" is the
    // prefix, which leaves "tag:*" as the pattern in "kind:tag:*". Blank text shows every row.
    const struct {
        std::string words;
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {"", {0, 1, 2, 3}},  {"  ", {0, 1, 2, 3}},     {"2", {2}},           {"1-2", {1, 2}},
        {"*.TMC*", {0, 1}},  {"3 *.TMC", {0, 3}},      {"000?.dat", {2, 3}}, {"nothing*", {}},
        {"kind:model", {0}}, {"kind:tag:* 1", {1, 3}}, {"kind:d*", {2}},
    };
    for (const auto& c : cases) {
        ArchiveRows rows = sampleRows();
        EXPECT_EQ(rows.setFilter(c.words), std::nullopt) << c.words;
        EXPECT_EQ(shownEntries(rows), c.shown) << c.words;
    }
}

TEST(ArchiveRows, BadFilterWordLeavesTheRows) {
    ArchiveRows rows = sampleRows();
    ASSERT_EQ(rows.setFilter("1-2"), std::nullopt);
    // The result is the word that could not be taken, here a range running backwards. The good
    // word 2 before it is not applied either, so the rows and the filter text stay those of "1-2".
    EXPECT_EQ(rows.setFilter("2 5-3"), std::optional<std::string>("5-3"));
    EXPECT_EQ(shownEntries(rows), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(rows.filter(), "1-2");
}

TEST(ArchiveRows, SortsByEveryColumnTiesInEntryOrder) {
    // Descending is not ascending reversed: by size it gives 2, 0, 1, 3, with the tied entries 1
    // and 3 still in entry order. By damage, entry 3 comes first and the three undamaged ones
    // follow as 0, 1, 2.
    const struct {
        Column column;
        bool ascending;
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {Column::Number, false, {3, 2, 1, 0}},    {Column::Name, false, {3, 2, 1, 0}},
        {Column::Size, true, {1, 3, 0, 2}},       {Column::Size, false, {2, 0, 1, 3}},
        {Column::StoredSize, true, {3, 1, 0, 2}}, {Column::Method, true, {1, 0, 2, 3}},
        {Column::Position, false, {3, 2, 1, 0}},  {Column::Damage, false, {3, 0, 1, 2}},
        {Column::Kind, true, {1, 2, 0, 3}},
    };
    for (const auto& c : cases) {
        ArchiveRows rows = sampleRows();
        rows.sortBy(c.column, c.ascending);
        EXPECT_EQ(shownEntries(rows), c.shown) << columnTitle(c.column) << c.ascending;
    }
}

TEST(ArchiveRows, SortingSurvivesFilterAndNewListing) {
    ArchiveRows rows = sampleRows();
    rows.sortBy(Column::Size, false);
    ASSERT_EQ(rows.setFilter("0-2"), std::nullopt);
    EXPECT_EQ(shownEntries(rows), (std::vector<std::uint32_t>{2, 0, 1}));
    // A fresh listing must pass through the filter and sort already set: entry 3 stays hidden and
    // the sizes still run 900, 500, 40.
    rows.setListing(sampleRows().listing());
    EXPECT_EQ(shownEntries(rows), (std::vector<std::uint32_t>{2, 0, 1}));
}

TEST(ArchiveRows, CopiedRowsAreTabSeparatedCells) {
    ArchiveRows rows = sampleRows();
    // A row without damage keeps its empty last cell, hence the tab before the line end. Every row
    // has the same number of columns, and the last row ends in a line break too.
    EXPECT_EQ(rows.rowsText({1, 3}),
              "1\t00001_car.TMCL\tcompanion\t40\t40\tstored\t0x1000\t\r\n"
              "3\t0003.dat\ttag:SEQ \t40\t20\tzlib\t0x2000\tits zlib stream is damaged after 1 of 40 bytes.\r\n");
}

TEST(ArchiveRows, SelectionFiguresFollowTheShownOrder) {
    ArchiveRows rows = sampleRows();
    rows.sortBy(Column::Number, false);
    // Sorted downwards, rows 0, 3 and 1 show entries 3, 0 and 2. The numbers come back ascending,
    // whatever order the rows are shown or given in.
    EXPECT_EQ(rows.entryNumbers({0, 3, 1}), (std::vector<std::uint32_t>{0, 2, 3}));
    EXPECT_EQ(rows.contentBytes({0, 3, 1}), 40u + 500u + 900u);
    EXPECT_EQ(rows.rowOfEntry(0), std::optional<std::size_t>(3));
    EXPECT_EQ(rows.rowOfEntry(9), std::nullopt);
}

TEST(SelectorWords, RunsBecomeRanges) {
    EXPECT_EQ(selectorWordsFor({}), std::vector<std::string>{});
    // 4294967295 is the largest 32-bit number, so adding one to it wraps to 0. It must still come
    // out as a run of its own.
    EXPECT_EQ(selectorWordsFor({3, 5, 6, 7, 9, 4294967295u}),
              (std::vector<std::string>{"3", "5-7", "9", "4294967295"}));
    const databin::EntrySelection selection = selectionOf({3, 5, 6, 7});
    for (std::uint32_t n = 0; n < 10; ++n) EXPECT_EQ(selection.selectsNumber(n), n == 3 || (n >= 5 && n <= 7)) << n;
}

}  // namespace
}  // namespace gui
