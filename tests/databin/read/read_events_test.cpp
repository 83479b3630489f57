// The reading commands report what they find as typed events to the sink they are given, and
// print nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "databin/read/unpack.h"
#include "databin/read/verify.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// Keeps a copy of each event in the order reported, so a test can check the sequence after the run
// has ended.
struct Collected : EventSink {
    std::vector<Event> events;
    void report(const Event& event) override { events.push_back(event); }
};

TEST(ReadEvents, TheVerifyReportsFaultsThenTheSummary) {
    test_support::ScratchDir dir;
    archive_builder::ArchiveBuilder builder;
    builder.add(archive_builder::compressedEntry(archive_builder::textBytes("sound entry, sound entry")));
    archive_builder::Entry shortStream = archive_builder::compressedEntry(archive_builder::textBytes("twelve bytes"));
    // The stream holds 12 bytes but the entry now claims 12 + 9 = 21, which are the two sizes the
    // fault must carry.
    shortStream.size += 9;
    builder.add(shortStream);
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", builder.build()));

    // One thread and three must give the same events in the same order.
    for (unsigned threads : {1u, 3u}) {
        Collected sink;
        testing::internal::CaptureStdout();
        EXPECT_EQ(verifyArchive("archive.bin", sink, nullptr, threads), ReadOutcome::Damaged);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // An assert, not an expect, because the lines below index the events.
        ASSERT_EQ(sink.events.size(), 2u);
        const EntryProblem expected{1, EntryFault::StreamTooShort, 12, 21};
        EXPECT_EQ(std::get<EntryFaultEvent>(sink.events[0]).problem, expected);
        const VerifySummaryEvent& summary = std::get<VerifySummaryEvent>(sink.events[1]);
        EXPECT_EQ(summary.checked, 2u);
        EXPECT_EQ(summary.damaged, 1u);
        // The damaged entry's 12 bytes count as decoded too, beside the 24 of the sound one.
        EXPECT_EQ(summary.decodedBytes, 24u + 12u);
    }
}

TEST(ReadEvents, TheUnpackReportsItsCountAndFaultsInEntryOrder) {
    test_support::ScratchDir dir;
    archive_builder::ArchiveBuilder builder;
    // These take the numbers 0 to 204, so the damaged entry is 205. The run passes 100 and 200,
    // which gives two count events before the fault.
    for (int i = 0; i < 205; ++i) builder.add(archive_builder::storedEntry(archive_builder::textBytes("entry")));
    archive_builder::Entry shortStream = archive_builder::compressedEntry(archive_builder::textBytes("twelve bytes"));
    shortStream.size += 9;
    builder.add(shortStream);
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", builder.build()));

    Collected sink;
    testing::internal::CaptureStdout();
    // A damaged entry does not make the unpack fail: it returns true, reports the fault, and a
    // file for that entry still exists afterwards.
    EXPECT_TRUE(unpackArchive("archive.bin", sink, 2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(sink.events.size(), 3u);
    EXPECT_EQ(std::get<UnpackCountEvent>(sink.events[0]).entryNumber, 100u);
    EXPECT_EQ(std::get<UnpackCountEvent>(sink.events[1]).entryNumber, 200u);
    const EntryProblem expected{205, EntryFault::StreamTooShort, 12, 21};
    EXPECT_EQ(std::get<EntryFaultEvent>(sink.events[2]).problem, expected);
    EXPECT_TRUE(std::filesystem::is_regular_file("_outData/0205.dat"));
}

TEST(ReadEvents, TheUnpackReportsAnOutputFolderItCannotMake) {
    test_support::ScratchDir dir;
    archive_builder::ArchiveBuilder builder;
    builder.add(archive_builder::storedEntry(archive_builder::textBytes("entry")));
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", builder.build()));
    // A plain file already holds the folder's name, so the folder cannot be created.
    ASSERT_TRUE(archive_builder::writeFile("_outData", archive_builder::textBytes("a file, not a folder")));

    Collected sink;
    EXPECT_FALSE(unpackArchive("archive.bin", sink, 1));
    // The run stops at the folder: no count or entry fault follows, and the path is reported with
    // its closing slash.
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(std::get<OutputFolderFailedEvent>(sink.events[0]).path, "_outData/");
}

}  // namespace
}  // namespace databin
