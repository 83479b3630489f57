// The Windows command line's words: the system's rules, and a quoted folder with a trailing
// backslash kept whole.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

struct Case {
    const char* line;
    Words words;
};

TEST(CommandLine, SplitsAsTheSystemDoes) {
    const Case cases[] = {
        {R"(databin.exe unpack data.databin)", {"unpack", "data.databin"}},
        {R"("C:\Program Files\databin.exe" list "C:\my mods\a.databin")", {"list", R"(C:\my mods\a.databin)"}},
        {"databin.exe\t  a   b\t", {"a", "b"}},
        {R"(databin.exe "" x)", {"", "x"}},
        {R"(databin.exe a\\b c\d)", {R"(a\\b)", R"(c\d)"}},
        {R"(databin.exe "C:\out\\" x)", {R"(C:\out\)", "x"}},
        {R"(databin.exe find a.databin "say \"hi\" now")", {"find", "a.databin", R"(say "hi" now)"}},
        {R"(databin.exe find a.databin \"x\" "a""b")", {"find", "a.databin", R"("x")", R"(a"b)"}},
        {R"(databin.exe pre"fix"ed)", {"prefixed"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::splitCommandLine(c.line), c.words) << c.line;
}

// The shell's user types the folder as Explorer shows it, with a backslash at its end.
TEST(CommandLine, AQuotedFolderWithATrailingBackslashEndsItsWord) {
    const Case cases[] = {
        {R"(databin.exe import-dir "C:\mods\my mod\" data.databin)",
         {"import-dir", R"(C:\mods\my mod\)", "data.databin"}},
        {R"(databin.exe extract a.databin "C:\out dir\")", {"extract", "a.databin", R"(C:\out dir\)"}},
        {R"(databin.exe import-dir "C:\a b\" "C:\c d\x.databin")", {"import-dir", R"(C:\a b\)", R"(C:\c d\x.databin)"}},
        {"databin.exe x \"C:\\a b\\\"\tdata.databin", {"x", R"(C:\a b\)", "data.databin"}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::splitCommandLine(c.line), c.words) << c.line;
}

}  // namespace
