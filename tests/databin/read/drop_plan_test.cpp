// One rule for drops, on the console (nothing shown) and on the window (an archive shown, a row
// under the cursor or not): archives are looked into, folders put back, other files replace the
// entry under the cursor, and an archive dropped on a row only warily.
#include "databin/read/drop_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "databin/format/layout.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::textBytes;
using archive_builder::writeFile;

class DropPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        archive_builder::ArchiveBuilder builder;
        builder.add(archive_builder::storedEntry(textBytes("one")));
        builder.add(archive_builder::compressedEntry(textBytes("two, compressed")));
        const archive_builder::Bytes archive = builder.build();
        ASSERT_TRUE(writeFile("DATA.BIN", archive));
        ASSERT_TRUE(writeFile("mods.DataBin", archive));
        ASSERT_TRUE(writeFile("texture.dds", textBytes("DDS |a texture, no archive at all, though long enough")));
        ASSERT_TRUE(writeFile("empty.databin", {}));
        archive_builder::Bytes cut = archive;
        cut.resize(kHeaderSize + 2 * kTableValueSize);  // the table of two is whole, its records not
        ASSERT_TRUE(writeFile("cut.bin", cut));
        for (const char* folder : {"mods", "DATA.BIN_unpacked", "DATA.BIN_unpacked (2)", "gone.bin_unpacked"})
            std::filesystem::create_directory(folder);
    }
    test_support::ScratchDir dir_;
};

TEST_F(DropPlanTest, EachDropGoesWhereItsKindNameContentAndPlaceSay) {
    const DropPlace console;
    const DropPlace window{"mods.DataBin", false};
    const DropPlace onRow{"mods.DataBin", true};
    const DropPlace emptyWindow;
    struct Case {
        std::vector<std::string> paths;
        DropPlace place;
        DropPlan plan;
    };
    const Case cases[] = {
        // One file: looked into (unpacked beside it, or opened), unless dropped on a row.
        {{"DATA.BIN"}, console, {DropAction::LookInto, "DATA.BIN", {}}},
        {{"texture.dds"}, window, {DropAction::LookInto, "texture.dds", {}}},
        {{"mods.DataBin"}, onRow, {DropAction::LookInto, "mods.DataBin", {}}},
        {{"empty.databin"}, onRow, {DropAction::LookInto, "empty.databin", {}}},
        {{"DATA.BIN"}, onRow, {DropAction::ReplaceWithArchive, {}, "DATA.BIN"}},
        {{"texture.dds"}, onRow, {DropAction::Replace, {}, "texture.dds"}},
        {{"cut.bin"}, onRow, {DropAction::Replace, {}, "cut.bin"}},
        // One folder: into the archive shown, else into the one its name comes from.
        {{"mods"}, window, {DropAction::PutBack, "mods.DataBin", "mods"}},
        {{"mods/"}, onRow, {DropAction::PutBack, "mods.DataBin", "mods"}},
        {{"DATA.BIN_unpacked"}, window, {DropAction::PutBack, "mods.DataBin", "DATA.BIN_unpacked"}},
        {{"DATA.BIN_unpacked"}, console, {DropAction::PutBack, "DATA.BIN", "DATA.BIN_unpacked"}},
        {{"DATA.BIN_unpacked (2)\\"}, emptyWindow, {DropAction::PutBack, "DATA.BIN", "DATA.BIN_unpacked (2)"}},
        {{"mods"}, console, {}},
        {{"gone.bin_unpacked"}, console, {}},
        // An archive and a folder together, in either order: that folder into that archive.
        {{"mods", "DATA.BIN"}, console, {DropAction::PutBack, "DATA.BIN", "mods"}},
        {{"DATA.BIN", "mods"}, window, {DropAction::PutBack, "DATA.BIN", "mods"}},
        // Nothing the tool takes.
        {{"missing.bin"}, console, {}},
        {{"DATA.BIN", "texture.dds"}, console, {}},
        {{"mods", "DATA.BIN_unpacked"}, window, {}},
        {{"DATA.BIN", "mods", "cut.bin"}, console, {}},
        {{}, console, {}},
    };
    for (const Case& c : cases) {
        const DropPlan plan = planDrop(c.paths, c.place);
        const std::string where = (c.paths.empty() ? std::string("nothing") : c.paths[0]) + " onto " +
                                  (c.place.shownArchive.empty() ? "nothing shown" : c.place.shownArchive) +
                                  (c.place.onRow ? ", on a row" : "");
        EXPECT_EQ(plan.action, c.plan.action) << where;
        EXPECT_EQ(plan.archive, c.plan.archive) << where;
        EXPECT_EQ(plan.source, c.plan.source) << where;
    }
}

TEST(ArchiveUnpackedIntoTest, OnlyTheUnpackedNamesNameAnArchive) {
    EXPECT_EQ(archiveUnpackedInto("data.databin_unpacked"), "data.databin");
    EXPECT_EQ(archiveUnpackedInto("x/data.databin_unpacked (12)"), "x/data.databin");
    for (const char* other : {"_unpacked", "data_unpacked (x)", "data_unpacked ()", "data_unpacked2", "mods"})
        EXPECT_EQ(archiveUnpackedInto(other), "") << other;
}

TEST_F(DropPlanTest, OnlyAWholeIndexWithEntriesReadsAsAnArchive) {
    EXPECT_TRUE(readsAsArchive("DATA.BIN"));
    for (const char* path : {"texture.dds", "empty.databin", "cut.bin", "missing.bin", "mods"}) {
        EXPECT_FALSE(readsAsArchive(path)) << path;
    }
}

}  // namespace
}  // namespace databin
