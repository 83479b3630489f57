/*
 * Runs the exitStatusFor overloads of five outcome types against the three exit codes, so that
 * commands of different kinds end alike for a shell script.
 */
#include "cli/exit_status.h"

#include <gtest/gtest.h>

#include "databin/read/diff.h"
#include "databin/read/find.h"
#include "databin/store/archive_reading.h"
#include "databin/write/compact.h"
#include "databin/write/import_dir.h"

namespace cli {
namespace {

// Every outcome: done 0, failed (the archive as it was) 1, refused 2.
TEST(ExitStatus, EveryOutcomeEndsDoneFailedOrRefused) {
    using databin::CompactStatus, databin::DiffOutcome, databin::FindOutcome, databin::ImportDirResult,
        databin::ReadOutcome;
    // The column carries the meaning: done, failed, refused. A search that matched nothing and a
    // diff that found differences stand in the middle column, beside real damage. A new outcome
    // type needs its values in this order.
    const int statuses[][3] = {
        {exitStatusFor(ReadOutcome::Sound), exitStatusFor(ReadOutcome::Damaged),
         exitStatusFor(ReadOutcome::Unreadable)},
        {exitStatusFor(FindOutcome::Matched), exitStatusFor(FindOutcome::NothingMatched),
         exitStatusFor(FindOutcome::Unreadable)},
        {exitStatusFor(DiffOutcome::Same), exitStatusFor(DiffOutcome::Different),
         exitStatusFor(DiffOutcome::Unreadable)},
        {exitStatusFor(ImportDirResult::Done), exitStatusFor(ImportDirResult::FileFailed),
         exitStatusFor(ImportDirResult::Refused)},
        {exitStatusFor(CompactStatus::Compacted), exitStatusFor(CompactStatus::WriteFailed),
         exitStatusFor(CompactStatus::Refused)},
    };
    for (const auto& row : statuses) {
        EXPECT_EQ(row[0], kExitOk);
        EXPECT_EQ(row[1], kExitDamaged);
        EXPECT_EQ(row[2], kExitUsage);
    }
    // Cancelled would be a fourth column that only these two types have, so it is checked apart;
    // it shares the status of a failure.
    EXPECT_EQ(exitStatusFor(ImportDirResult::Cancelled), kExitDamaged);
    EXPECT_EQ(exitStatusFor(CompactStatus::Cancelled), kExitDamaged);
}

}  // namespace
}  // namespace cli
