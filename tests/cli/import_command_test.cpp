/*
 * Feeds words to parseDestFileId and compares the number, or the nullopt for a word that is not
 * wholly decimal.
 */
#include "cli/import_command.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(ParseDestFileId, ReadsDecimalWordsAsStrtoulDoesKeptTo32Bits) {
    struct Case {
        const char* word;
        std::optional<std::uint32_t> value;
    };
    // A minus sign wraps the value modulo 4294967296: "-1" gives 4294967296 - 1 = 4294967295 and
    // "-4294967295" gives 1. Blanks are skipped in front only, so "12 " is refused.
    const Case cases[] = {
        {"0", 0u},
        {"12", 12u},
        {"007", 7u},
        {"+5", 5u},
        {" \t\n\v\f\r3", 3u},
        {"-0", 0u},
        {"-1", 4294967295u},
        {"-4294967295", 1u},
        {"-4294967296", 4294967295u},  // magnitude too big: saturates, sign or not
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"99999999999999999999999999", 4294967295u},
        {"-99999999999999999999999999", 4294967295u},
        // A word that is not wholly a number names no entry.
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" ", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
    };
    // The word is printed in quotes so that an empty or blank one can be seen in a failure.
    for (const Case& c : cases) EXPECT_EQ(parseDestFileId(c.word), c.value) << '"' << c.word << '"';
}

}  // namespace
}  // namespace cli
