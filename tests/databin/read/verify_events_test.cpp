// The verify reports what it finds as typed events to the sink it is given, and prints nothing.
#include <gtest/gtest.h>

#include <vector>

#include "archive_builder/archive_builder.h"
#include "databin/read/verify.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// Keeps a copy of each event in order of arrival, so the test can check positions as well as
// contents.
struct Collected : EventSink {
    std::vector<Event> events;
    void report(const Event& event) override { events.push_back(event); }
};

TEST(VerifyEvents, DamagedEntriesArriveAsFaultsThenTheSummary) {
    test_support::ScratchDir dir;
    archive_builder::ArchiveBuilder builder;
    builder.add(archive_builder::compressedEntry(archive_builder::textBytes("sound entry, sound entry")));
    archive_builder::Entry shortStream = archive_builder::compressedEntry(archive_builder::textBytes("twelve bytes"));
    // The stream still decodes to 12 bytes while the entry now claims 21, the two numbers the
    // expected problem carries.
    shortStream.size += 9;
    builder.add(shortStream);
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", builder.build()));

    for (unsigned threads : {1u, 3u}) {
        Collected sink;
        testing::internal::CaptureStdout();
        EXPECT_EQ(verifyArchive("archive.bin", sink, nullptr, threads), ReadOutcome::Damaged);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Stops the test before the indexing below could run past the end. One fault and one
        // summary are due; the sound entry 0 brings no event.
        ASSERT_EQ(sink.events.size(), 2u);
        const EntryProblem expected{1, EntryFault::StreamTooShort, 12, 21};
        EXPECT_EQ(std::get<EntryFaultEvent>(sink.events[0]).problem, expected);
        const VerifySummaryEvent& summary = std::get<VerifySummaryEvent>(sink.events[1]);
        EXPECT_EQ(summary.checked, 2u);
        EXPECT_EQ(summary.damaged, 1u);
        // The sound entry gives 24 bytes and the damaged one the 12 it really decoded, so 36 in
        // all and not 45.
        EXPECT_EQ(summary.decodedBytes, 24u + 12u);
    }
}

}  // namespace
}  // namespace databin
