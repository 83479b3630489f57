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
    CLI::App parser{"list the entries", "databin ngpcList"};
    parser.add_option("ARCHIVE", parsed.archive)->required();
    parser.add_flag("--json", parsed.json);
    testing::internal::CaptureStderr();
    parsed.status = parseCommandWords(parser, args, "ARCHIVE [--json]");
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

TEST(CommandWords, WrongWordsEndWithTheUsageLineAndStatus2) {
    for (const CommandArgs& args :
         {CommandArgs{"ngpcList"}, CommandArgs{"ngpcList", "a", "b"}, CommandArgs{"ngpcList", "a", "--jsn"}}) {
        const Parsed parsed = parse(args);
        EXPECT_EQ(parsed.status, kExitUsage);
        EXPECT_NE(parsed.errors.find("\nusage: databin ngpcList ARCHIVE [--json]\n"), std::string::npos)
            << parsed.errors;
    }
}

}  // namespace
}  // namespace cli
