/*
 * Runs word lists through parseCommandWords and checks the status, the parsed values and the exact
 * text on stderr. Each case goes through parse(), which builds a fresh CLI11 parser with one
 * required word and one flag. An empty status means that the words were accepted; kExitUsage means
 * that they were refused.
 */
#include "cli/command_words.h"

#include <gtest/gtest.h>

#include "cli/commands.h"

namespace cli {
namespace {

struct Parsed {
    std::optional<int> status;
    std::string archive;
    bool json = false;
    std::string errors;
};

Parsed parse(const CommandArgs& args) {
    Parsed parsed;
    CLI::App parser{"list the entries", commandName(args)};
    parser.add_option("ARCHIVE", parsed.archive)->required();
    parser.add_flag("--json", parsed.json);
    // The capture encloses just the parsing, and has to be ended by GetCapturedStderr before
    // another can begin.
    testing::internal::CaptureStderr();
    parsed.status = parseCommandWords(parser, args);
    parsed.errors = testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(CommandWords, FlagsMayComeBeforeOrAfterThePositionalWords) {
    for (const CommandArgs& args :
         {CommandArgs{"ngpcList", "a b.databin", "--json"}, CommandArgs{"NGPCLIST", "--json", "a b.databin"}}) {
        const Parsed parsed = parse(args);
        EXPECT_FALSE(parsed.status);
        EXPECT_EQ(parsed.archive, "a b.databin");
        EXPECT_TRUE(parsed.json);
        EXPECT_EQ(parsed.errors, "");
    }
}

// The usage is the command table's; the lines name the command word as it was typed.
TEST(CommandWords, WrongWordsEndWithTheUsageLineAndStatus2) {
    struct Case {
        CommandArgs args;
        const char* errors;
    };
    // The expected usage lists --kinds, which the parser built in parse() does not have, so that
    // line cannot have come from the parser's own options.
    const Case cases[] = {
        {{"ngpcList"}, "databin ngpcList: ARCHIVE is required\nusage: databin ngpcList ARCHIVE [--json] [--kinds]\n"},
        {{"list", "a", "b"},
         "databin list: The following argument was not expected: b\nusage: databin list ARCHIVE [--json] [--kinds]\n"},
        {{"LIST", "a", "--jsn"},
         "databin LIST: The following argument was not expected: --jsn\n"
         "usage: databin LIST ARCHIVE [--json] [--kinds]\n"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.args);
        EXPECT_EQ(parsed.status, kExitUsage);
        EXPECT_EQ(parsed.errors, c.errors);
    }
}

}  // namespace
}  // namespace cli
