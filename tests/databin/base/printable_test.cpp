#include "databin/base/printable.h"

#include <gtest/gtest.h>

namespace databin {
namespace {

TEST(Printable, EscapesControlBytesAndKeepsEveryOtherByte) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view bytes;
        std::string_view expected;
    };
    const Case cases[] = {
        {"", ""},
        {"_outData/00012_body.TMC", "_outData/00012_body.TMC"},
        {"a\nb", "a\\x0ab"},
        {"\x1b[31m", "\\x1b[31m"},
        {"\x00\x01\x1f\x20"sv, "\\x00\\x01\\x1f "},
        {"~\x7f\x80\xff", "~\\x7f\x80\xff"},
        {"\\x0a", "\\x0a"},  // a backslash stays as it is
        {"a\xc2\x9b"
         "31mb",
         "a\\xc2\\x9b31mb"},                               // CSI, a C1 control, in UTF-8
        {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},      // the first and the last C1 control
        {"\xc2\xa0\xc3\xa9\xc2", "\xc2\xa0\xc3\xa9\xc2"},  // no-break space, e acute, a lone lead byte
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.bytes), c.expected) << c.expected;
}

}  // namespace
}  // namespace databin
