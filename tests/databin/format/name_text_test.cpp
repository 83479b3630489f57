#include "databin/format/name_text.h"

#include <gtest/gtest.h>

namespace databin {
namespace {

TEST(NameText, Utf8IsKeptAndAnyOtherNameTakesEachByteAsItsCodePoint) {
    struct Case {
        std::string bytes;
        bool utf8;
        std::string text;
    };
    const Case cases[] = {
        {"hero", true, "hero"},
        {"\xE5\x8B\x87\xE8\x80\x85", true, "\xE5\x8B\x87\xE8\x80\x85"},  // two kanji
        {"\xD0\x93\xD0\xB5\xD1\x80\xD0\xBE\xD0\xB9", true, "\xD0\x93\xD0\xB5\xD1\x80\xD0\xBE\xD0\xB9"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},                   // past the basic plane
        {"x\xFF", false, "x\xC3\xBF"},                                    // a byte no sequence starts with
        {"\x93\xFA", false, "\xC2\x93\xC3\xBA"},                          // a legacy two-byte code
        {"\xE5\x8B", false, "\xC3\xA5\xC2\x8B"},                          // a sequence cut short
        {"\xC0\xAF", false, "\xC3\x80\xC2\xAF"},                          // an overlong '/'
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
        {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // past U+10FFFF
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.text;
        EXPECT_EQ(nameAsUtf8(c.bytes), c.text);
        EXPECT_TRUE(isUtf8(nameAsUtf8(c.bytes)));
    }
}

}  // namespace
}  // namespace databin
