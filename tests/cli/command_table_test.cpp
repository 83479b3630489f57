/*
 * Checks the table of command words and the helpers that match words and copy the program's
 * arguments. The table tests pin the first two rows, the short word of each archive command and
 * the absence of clashes; the others feed fixed words straight to sameCommandWord and
 * makeCommandArgs.
 */
#include "cli/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace cli {
namespace {

TEST(CommandTable, StartsWithTheArchiveCommandsAndTheirMinimumCounts) {
    const auto table = commandTable();
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[0].word, "ngpcUnpack");
    EXPECT_EQ(table[0].minWordCount, 2u);
    EXPECT_EQ(table[1].word, "ngpcImport");
    EXPECT_EQ(table[1].minWordCount, 4u);
    // Words and aliases go into one list, so a clash between one row's alias and another row's
    // word is found too. The comparison is the case-blind one used for matching, since two words
    // differing only in case would be ambiguous.
    std::vector<std::string_view> words;
    for (const CommandRow& row : table) {
        words.push_back(row.word);
        if (!row.alias.empty()) words.push_back(row.alias);
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            EXPECT_FALSE(sameCommandWord(words[i], words[j])) << words[i] << " is in the table twice";
        }
    }
}

TEST(CommandTable, EveryArchiveCommandHasItsShortWord) {
    struct Case {
        const char* word;
        const char* alias;
    };
    const Case cases[] = {{"ngpcUnpack", "unpack"},  {"ngpcImport", "import"},   {"ngpcList", "list"},
                          {"ngpcVerify", "verify"},  {"ngpcExtract", "extract"}, {"ngpcImportDir", "import-dir"},
                          {"ngpcCompact", "compact"}};
    for (const Case& c : cases) {
        const auto table = commandTable();
        const auto row =
            std::find_if(table.begin(), table.end(), [&](const CommandRow& r) { return r.word == c.word; });
        ASSERT_NE(row, table.end()) << c.word;
        EXPECT_EQ(row->alias, c.alias) << c.word;
        EXPECT_TRUE(namesRow(c.alias, *row));
        EXPECT_TRUE(namesRow(c.word, *row));
        std::string upper(c.alias);
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values other than EOF.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(namesRow(upper, *row)) << upper;
    }
}

TEST(CommandTable, CommandWordsMatchIgnoringAsciiCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // In the last pair '@' and '`' are 0x40 and 0x60, and '[' and '{' are 0x5B and 0x7B: each
    // differs by 0x20, just as 'A' and 'a' do. Folding by that bit without a check for letters
    // would wrongly match them.
    const Case cases[] = {
        {"ngpcUnpack", "ngpcUnpack", true}, {"NGPCUNPACK", "ngpcUnpack", true},
        {"NgPcUnPaCk", "ngpcUnpack", true}, {"ngpcUnpackX", "ngpcUnpack", false},
        {"ngpcUnpac", "ngpcUnpack", false}, {"", "ngpcUnpack", false},
        {"\xC3\xA9", "\xC3\x89", false},    {"a@[", "A`{", false},  // bytes next to the letters do not fold
    };
    for (const Case& c : cases) EXPECT_EQ(sameCommandWord(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(CommandArgs, LeaveOutTheProgramAndCopyEveryWordUnchanged) {
    // The bytes include outer spaces, a byte that is not valid UTF-8, a backslash and an empty
    // word, so trimming, decoding or dropping words would show.
    const char* argv[] = {"databin", "ngpcUnpack", " a b ", "\xFF\\x", ""};
    EXPECT_EQ(makeCommandArgs(5, argv), (CommandArgs{"ngpcUnpack", " a b ", "\xFF\\x", ""}));
    EXPECT_TRUE(makeCommandArgs(1, argv).empty());
}

}  // namespace
}  // namespace cli
