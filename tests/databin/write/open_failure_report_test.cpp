/*
 * Checks the line printed and the verdict returned when a writing command cannot open its archive.
 * One table pairs the three commands with five failures each, and a single loop captures stdout
 * around each call and compares both results with the row.
 */
#include "databin/write/open_failure_report.h"

#include <gtest/gtest.h>

#include "cli/console_events.h"

namespace databin {
namespace {

// Every writing command's words for every way its archive can fail to open, as the console prints
// them as each has always; the Unsettled and Damaged failures have reported their own already.
TEST(OpenFailureReport, EachCommandWordsEachFailureAsItAlwaysHas) {
    constexpr OpenVerdict kRefused = OpenVerdict::Refused;
    constexpr OpenVerdict kWriteFailed = OpenVerdict::WriteFailed;
    // The archive name used throughout has a space in it and is expected in the messages as it
    // stands, without quotes.
    const std::string parse = "ERROR!! Parse databin file Failed!!\n";
    const std::string notWritable = "ERROR!! Open databin file a b.bin for writing failed.\n";
    const std::string cantRead = "ERROR!! Can't read the databin file a b.bin\n";
    struct Case {
        WritingCommand command;
        OpenFailure failure;
        std::string line;
        OpenVerdict verdict;
    };
    // The commands differ in verdict as well as in words. Unreadable is Refused for both imports
    // but WriteFailed for Compact, and Unsettled is the other way round. A change to one command's
    // handling must therefore not be carried over to the others.
    const Case cases[] = {
        {WritingCommand::Import, OpenFailure::Missing, parse, kRefused},
        {WritingCommand::Import, OpenFailure::Unreadable, parse, kRefused},
        {WritingCommand::Import, OpenFailure::Locked, notWritable, kWriteFailed},
        {WritingCommand::Import, OpenFailure::Unsettled, "", kWriteFailed},
        {WritingCommand::Import, OpenFailure::Damaged, parse, kRefused},
        {WritingCommand::ImportDir, OpenFailure::Missing, cantRead, kRefused},
        {WritingCommand::ImportDir, OpenFailure::Unreadable, cantRead, kRefused},
        {WritingCommand::ImportDir, OpenFailure::Locked, notWritable, kWriteFailed},
        {WritingCommand::ImportDir, OpenFailure::Unsettled, "", kWriteFailed},
        {WritingCommand::ImportDir, OpenFailure::Damaged, cantRead, kRefused},
        {WritingCommand::Compact, OpenFailure::Missing, "ERROR!! Can't open databin file a b.bin\n", kRefused},
        {WritingCommand::Compact, OpenFailure::Unreadable, notWritable, kWriteFailed},
        {WritingCommand::Compact, OpenFailure::Locked, notWritable, kWriteFailed},
        {WritingCommand::Compact, OpenFailure::Unsettled, "", kRefused},
        {WritingCommand::Compact, OpenFailure::Damaged, "", kRefused},
    };
    for (const Case& c : cases) {
        // Capture starts anew for each row, so a line printed for one case cannot be counted in
        // the next.
        testing::internal::CaptureStdout();
        cli::ConsoleEvents console;
        const OpenVerdict verdict = reportOpenFailure(c.command, c.failure, "a b.bin", console);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line)
            << static_cast<int>(c.command) << "/" << static_cast<int>(c.failure);
        // The verdict needs its own check because the text does not settle it: an empty line goes
        // with WriteFailed for Import and Unsettled, but with Refused for Compact and Unsettled.
        EXPECT_EQ(verdict, c.verdict) << static_cast<int>(c.command) << "/" << static_cast<int>(c.failure);
    }
}

}  // namespace
}  // namespace databin
