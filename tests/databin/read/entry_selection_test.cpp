/*
 * Checks glob matching of entry names and the message for a bad selector word. Tables pair a
 * pattern and a name with the answer wanted; the first table uses the default case handling, the
 * second asks for both modes by name, so each row shows what folding changes.
 */
#include "databin/read/entry_selection.h"

#include <gtest/gtest.h>

namespace databin {
namespace {

TEST(GlobMatch, StarAndQuestionMarkOnWholeNames) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern has to cover the whole name: *.TMC fails on 00019_model18.TMCL because of the L
    // left over. A star may stand for no bytes, but a question mark needs exactly one, so ? fails
    // on the empty name.
    const Case cases[] = {
        {"*.TMC", "00018_model18.TMC", true},
        {"*.TMC", "00019_model18.TMCL", false},
        {"*.TMC*", "00019_model18.TMCL", true},
        {"00018_*", "00018_model18.TMC", true},
        {"00018_*", "0018.dat", false},
        {"00??.dat", "0012.dat", true},
        {"00??.dat", "012.dat", false},
        {"?", "", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**x", "yyx", true},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},  // no blow-up on backtracking
        {"0001.dat", "0001.dat", true},
        {"0001.DAT", "0001.dat", false},  // bytes, not letters: case counts
        {"a\xff?", "a\xff\x01", true},
    };
    for (const Case& c : cases) EXPECT_EQ(globMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(GlobMatch, IgnoringCaseFoldsAsciiLettersOnly) {
    struct Case {
        const char* pattern;
        const char* name;
        bool exact;
        bool ignoringCase;
    };
    // '@' (0x40) and '`' (0x60) differ by 0x20, just as 'A' and 'a' do, so folding by that bit
    // alone would wrongly match them.
    const Case cases[] = {
        {"*.tmc", "00018_model18.TMC", false, true},
        {"*.TMC", "00018_Model18.tmc", false, true},
        {"0001.DAT", "0001.dat", false, true},
        {"*.tmc", "00019_model18.TMCL", false, false},
        {"@", "`", false, false},                // the bytes next to the letters do not fold
        {"\xC3\xA9", "\xC3\x89", false, false},  // nor do letters beyond ASCII
        {"A?c", "abC", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(globMatch(c.pattern, c.name, NameCase::Exact), c.exact) << c.pattern << " " << c.name;
        EXPECT_EQ(globMatch(c.pattern, c.name, NameCase::IgnoreAscii), c.ignoringCase) << c.pattern << " " << c.name;
    }
}

// The console and the window say the same of a word that names no entry.
TEST(EntrySelection, ABadSelectorWordIsQuotedInItsMessage) {
    EXPECT_EQ(badSelectorMessage("20-10"), "\"20-10\" is no entry number, range, pattern or kind");
}

}  // namespace
}  // namespace databin
