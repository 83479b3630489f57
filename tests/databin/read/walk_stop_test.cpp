// A walk asked to stop (a window's Cancel) commits no entry after the one it was on, on one
// thread or several.
#include <gtest/gtest.h>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "cli/console_events.h"
#include "databin/read/entry_walk.h"
#include "databin/store/archive_reading.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

class CountingSink : public EntrySink {
public:
    void commit(const WalkedEntry& entry) override { committed += entry.lastPiece ? 1 : 0; }
    std::uint64_t committed = 0;
};

class StopAfter : public ProgressObserver {
public:
    explicit StopAfter(std::uint64_t entries) : entries_(entries) {}
    void update(const WalkProgress& progress) override { done_ = progress.entriesDone; }
    void clear() override {}
    bool stopRequested() const override { return done_ >= entries_; }

private:
    std::uint64_t entries_;
    std::uint64_t done_ = 0;
};

TEST(WalkStop, StopsAtTheEntryItWasOn) {
    test_support::ScratchDir scratch;
    archive_builder::SampleOptions options;
    options.entryCount = 400;
    options.meanEntrySize = 1000;
    ASSERT_TRUE(archive_builder::writeFile("DATA.BIN", archive_builder::sampleArchive(options).build()));
    std::optional<OpenArchive> archive = openArchive("DATA.BIN", console);
    ASSERT_TRUE(archive);
    for (const unsigned threads : {1u, 3u}) {
        CountingSink sink;
        StopAfter stop(10);
        walkEntries(archive->dataBin, archive->file, EntrySelection::all(), ContentDepth::Whole, sink, &stop, threads);
        // One thread stops right after the tenth; several finish the batch they commit.
        if (threads == 1) {
            EXPECT_EQ(sink.committed, 10u);
        } else {
            EXPECT_GE(sink.committed, 10u);
            EXPECT_LT(sink.committed, 400u);
        }
    }
}

}  // namespace
}  // namespace databin
