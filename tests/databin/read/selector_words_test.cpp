/*
 * Checks how selector words are read, first one at a time by parseSelector, then as a list by
 * parseSelection. A word of digits and hyphens is a number or a range, or is refused; a word with
 * some other byte is a pattern. The list's result carries both the selection and the word that was
 * refused, if there is one.
 */
#include "databin/read/selector_words.h"

#include <gtest/gtest.h>

namespace databin {
namespace {

TEST(EntrySelector, WordsAreNumbersRangesOrPatterns) {
    struct Case {
        const char* word;
        bool valid;
        bool isPattern;
        std::uint32_t first;
        std::uint32_t last;
    };
    // The bounds are 32-bit: 4294967295 is the largest value they hold, so 4294967296 is refused
    // and not wrapped to 0.
    const Case cases[] = {
        {"18", true, false, 18, 18},
        {"0", true, false, 0, 0},
        {"007", true, false, 7, 7},
        {"10-20", true, false, 10, 20},
        {"5-5", true, false, 5, 5},
        {"4294967295", true, false, 4294967295u, 4294967295u},
        {"0-4294967295", true, false, 0, 4294967295u},
        {"*.TMC", true, true, 0, 0},
        {"00018_*", true, true, 0, 0},
        {"0001.dat", true, true, 0, 0},
        {"1-2x", true, true, 0, 0},  // any other byte makes a pattern
        {"20-10", false, false, 0, 0},
        {"4294967296", false, false, 0, 0},
        {"10-", false, false, 0, 0},
        {"-5", false, false, 0, 0},
        {"1-2-3", false, false, 0, 0},
        {"-", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<SelectorWord> selector = parseSelector(c.word);
        ASSERT_EQ(selector.has_value(), c.valid) << c.word;
        // Refused words end here, since there is no selector to look into; their remaining columns
        // are filler.
        if (!selector) continue;
        EXPECT_EQ(selector->isPattern, c.isPattern) << c.word;
        if (c.isPattern) {
            EXPECT_EQ(selector->pattern, c.word);
        } else {
            EXPECT_EQ(selector->first, c.first) << c.word;
            EXPECT_EQ(selector->last, c.last) << c.word;
        }
    }
}

TEST(EntrySelector, NoWordsSelectEverythingAndABadWordIsNamed) {
    const SelectionWords none = parseSelection({});
    EXPECT_TRUE(none.selection.selectsAll());
    EXPECT_FALSE(none.badWord);
    const SelectionWords some = parseSelection({"3", "7-9", "*.TMCL"});
    EXPECT_FALSE(some.selection.selectsAll());
    // Both ends of 7-9 belong to the range, while 10 lies outside it.
    for (std::uint32_t i : {3u, 7u, 8u, 9u}) EXPECT_TRUE(some.selection.selectsNumber(i)) << i;
    for (std::uint32_t i : {0u, 4u, 10u}) EXPECT_FALSE(some.selection.selectsNumber(i)) << i;
    EXPECT_TRUE(some.selection.selectsName("00019_x.TMCL"));
    EXPECT_FALSE(some.selection.selectsName("00018_x.TMC"));
    EXPECT_EQ(parseSelection({"3", "9-1", "x"}).badWord, "9-1");
}

}  // namespace
}  // namespace databin
