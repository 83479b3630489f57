// Where a drop onto the window's list goes: folders put back, archives open, other files
// replace the entry under the cursor, and an archive dropped on a row only warily.
#include "gui/model/drop_route.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "databin/format/layout.h"
#include "support/scratch_dir.h"

namespace gui {
namespace {

using archive_builder::textBytes;
using archive_builder::writeFile;

class DropRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        archive_builder::ArchiveBuilder builder;
        builder.add(archive_builder::storedEntry(textBytes("one")));
        builder.add(archive_builder::compressedEntry(textBytes("two, compressed")));
        const archive_builder::Bytes archive = builder.build();
        ASSERT_TRUE(writeFile("DATA.BIN", archive));
        // The same bytes as DATA.BIN under a name with the archive extension in mixed case. On a
        // row this one opens while DATA.BIN asks to replace, so the difference comes from the name
        // alone.
        ASSERT_TRUE(writeFile("mods.DataBin", archive));
        ASSERT_TRUE(writeFile("texture.dds", textBytes("DDS |a texture, no archive at all, though long enough")));
        // Has the extension but no content, to show that the name decides before the content is
        // considered.
        ASSERT_TRUE(writeFile("empty.databin", {}));
        archive_builder::Bytes cut = archive;
        cut.resize(databin::kHeaderSize + 2 * databin::kTableValueSize);  // the table of two is whole, its records not
        ASSERT_TRUE(writeFile("cut.bin", cut));
        std::filesystem::create_directory("mods");
    }
    test_support::ScratchDir dir_;
};

TEST_F(DropRouteTest, EachDropGoesWhereItsKindNameAndContentSay) {
    struct Case {
        const char* path;
        bool isFolder;
        bool onRow;
        DropAction action;
    };
    // The cases follow an order of precedence. A folder is put back wherever it lands; a file
    // dropped off the rows opens, even a texture. On a row the archive extension opens, then
    // content that reads as an archive gives ReplaceWithArchive, and the rest replaces the entry.
    const Case cases[] = {
        {"mods", true, true, DropAction::PutBack},
        {"mods", true, false, DropAction::PutBack},
        {"mods.DataBin", false, true, DropAction::Open},
        {"empty.databin", false, true, DropAction::Open},
        {"DATA.BIN", false, false, DropAction::Open},
        {"texture.dds", false, false, DropAction::Open},
        {"DATA.BIN", false, true, DropAction::ReplaceWithArchive},
        {"texture.dds", false, true, DropAction::Replace},
        {"cut.bin", false, true, DropAction::Replace},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routeDrop(c.path, c.isFolder, c.onRow), c.action) << c.path << (c.onRow ? " on a row" : "");
    }
}

TEST_F(DropRouteTest, OnlyAWholeIndexWithEntriesReadsAsAnArchive) {
    EXPECT_TRUE(readsAsArchive("DATA.BIN"));
    // Each path fails for a different reason: foreign content, no bytes at all, a table whose
    // records are cut off, no such file, and a folder. All of them must give a plain false.
    for (const char* path : {"texture.dds", "empty.databin", "cut.bin", "missing.bin", "mods"}) {
        EXPECT_FALSE(readsAsArchive(path)) << path;
    }
}

}  // namespace
}  // namespace gui
