// The writing commands stopped at each of their stop points (a window's Cancel): each says
// "Cancelled; ARCHIVE is unchanged." and leaves the archive byte for byte as it was, with no
// journal or new file beside it.
#include "databin/write/cancel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/read/extract.h"
#include "databin/write/compact.h"
#include "databin/write/import.h"
#include "databin/write/import_dir.h"
#include "support/import_archive.h"
#include "support/laid_out_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
using test_support::readTree;
using test_support::ScratchDir;

constexpr const char* kCancelled = "Cancelled; archive.bin is unchanged.\n";

// Asks to stop once it has been shown `figures` progress figures.
class StopAfter final : public ProgressObserver {
public:
    explicit StopAfter(int figures) : left_(figures) {}
    void update(const WalkProgress&) override { --left_; }
    void clear() override {}
    bool stopRequested() const override { return left_ <= 0; }

private:
    int left_;
};

// Four entries with unused bytes between them; entries 0, 2 and 3 compress.
Bytes fourEntries() {
    std::vector<archive_builder::Entry> entries{
        archive_builder::compressedEntry(test_support::compressibleContent(1, 5000)),
        archive_builder::storedEntry(test_support::incompressibleContent(2, 700)),
        archive_builder::compressedEntry(test_support::compressibleContent(3, 9000)),
        archive_builder::compressedEntry(test_support::compressibleContent(4, 3000)),
    };
    return test_support::layOut(entries, {1000, 5000, 9000, 20000}).bytes;
}

struct CancelTest : testing::Test {
    void SetUp() override { ASSERT_TRUE(archive_builder::writeFile("archive.bin", fourEntries())); }
    ScratchDir scratch;
};

// The folder of the four entries, three of them edited: 4 files compared, then 3 written.
TEST_F(CancelTest, AFolderPutBackStopsAtEveryFileAndRollsBack) {
    testing::internal::CaptureStdout();
    cli::ConsoleEvents events;
    (void)extractEntries("archive.bin", "mods", EntrySelection::all(), events);
    (void)testing::internal::GetCapturedStdout();
    int edited = 0;
    for (const auto& file : std::filesystem::directory_iterator("mods")) {
        if (edited++ < 3) {
            ASSERT_TRUE(archive_builder::writeFile(file.path().string(), Bytes(4000, 0x33)));
        }
    }
    const std::map<std::string, Bytes> before = readTree(".");
    // 1: while comparing; 4: once all are compared; 5: after the first write; 7: after the last,
    // before the records. The dry run stops as well.
    for (const auto& [figures, dryRun] : {std::pair{1, false}, {4, false}, {5, false}, {7, false}, {5, true}}) {
        SCOPED_TRACE(std::to_string(figures) + (dryRun ? " dry run" : ""));
        StopAfter stop(figures);
        ImportDirOptions options;
        options.dryRun = dryRun;
        options.progress = &stop;
        testing::internal::CaptureStdout();
        EXPECT_EQ(importDir("mods", "archive.bin", console, options), ImportDirResult::Cancelled);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kCancelled);
        EXPECT_EQ(readTree("."), before);
    }
    StopAfter never(8);
    ImportDirOptions options;
    options.progress = &never;
    testing::internal::CaptureStdout();
    EXPECT_EQ(importDir("mods", "archive.bin", console, options), ImportDirResult::Done);
    EXPECT_TRUE(testing::internal::GetCapturedStdout().ends_with("Replaced 3, unchanged 1, skipped 0.\n"));
}

// The front and four extents: a figure after each; 5: after the last, before the rename.
TEST_F(CancelTest, ACompactionStopsAfterEachPieceAndKeepsTheOldFile) {
    const std::map<std::string, Bytes> before = readTree(".");
    for (const int figures : {1, 3, 5}) {
        SCOPED_TRACE(figures);
        StopAfter stop(figures);
        testing::internal::CaptureStdout();
        EXPECT_EQ(compactArchive("archive.bin", console, {.force = true, .progress = &stop}), CompactStatus::Cancelled);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kCancelled);
        EXPECT_EQ(readTree("."), before);
    }
    StopAfter never(6);
    testing::internal::CaptureStdout();
    EXPECT_EQ(compactArchive("archive.bin", console, {.force = true, .progress = &never}), CompactStatus::Compacted);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(output.starts_with("Compacted archive.bin: ")) << output;
}

TEST_F(CancelTest, AReplacementStopsOnceItsFileIsCompressed) {
    ASSERT_TRUE(archive_builder::writeFile("new.bin", Bytes(6000, 0x44)));
    const std::map<std::string, Bytes> before = readTree(".");
    StopAfter stop(0);
    DataBin dataBin;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(importEntry(dataBin, "new.bin", "archive.bin", 1, console, &stop));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Info: dat size = 6000\n") + kCancelled);
    EXPECT_EQ(readTree("."), before);
}

}  // namespace
}  // namespace databin
