#include "cli/command_table.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(CommandTable, StartsWithTheArchiveCommandsAndTheirMinimumCounts) {
    const auto table = commandTable();
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[0].word, "ngpcUnpack");
    EXPECT_EQ(table[0].minWordCount, 2u);
    EXPECT_EQ(table[1].word, "ngpcImport");
    EXPECT_EQ(table[1].minWordCount, 4u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            EXPECT_FALSE(sameCommandWord(table[i].word, table[j].word)) << table[i].word << " is in the table twice";
        }
    }
}

TEST(CommandTable, CommandWordsMatchIgnoringAsciiCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"ngpcUnpack", "ngpcUnpack", true}, {"NGPCUNPACK", "ngpcUnpack", true},
        {"NgPcUnPaCk", "ngpcUnpack", true}, {"ngpcUnpackX", "ngpcUnpack", false},
        {"ngpcUnpac", "ngpcUnpack", false}, {"", "ngpcUnpack", false},
        {"\xC3\xA9", "\xC3\x89", false},    {"a@[", "A`{", false},  // bytes next to the letters do not fold
    };
    for (const Case& c : cases) EXPECT_EQ(sameCommandWord(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(CommandArgs, LeaveOutTheProgramAndCopyEveryWordUnchanged) {
    const char* argv[] = {"databin", "ngpcUnpack", " a b ", "\xFF\\x", ""};
    EXPECT_EQ(makeCommandArgs(5, argv), (CommandArgs{"ngpcUnpack", " a b ", "\xFF\\x", ""}));
    EXPECT_TRUE(makeCommandArgs(1, argv).empty());
}

}  // namespace
}  // namespace cli
