// Opened entries under a fake clock and fake file stamps: a saved file is offered once it has
// settled, asked about once per change, held back while a job runs, forgotten when its entry goes,
// and offered again on closing while it is not back in the archive.
#include "gui/model/opened_entries.h"

#include <gtest/gtest.h>

#include <map>

#include "databin/store/folder_path.h"

namespace gui {
namespace {

using namespace std::chrono_literals;

struct FakeFiles : FileStamps {
    std::optional<FileStamp> stampOf(const std::string& path) const override {
        const auto file = files.find(path);
        return file == files.end() ? std::nullopt : std::optional<FileStamp>(file->second);
    }
    std::map<std::string, FileStamp> files;
};

struct FakeClock : Clock {
    std::chrono::steady_clock::time_point now() const override { return time; }
    std::chrono::steady_clock::time_point time{};
};

databin::Listing listingOf(std::size_t entryCount) {
    databin::Listing listing;
    listing.entries.resize(entryCount);
    return listing;
}

constexpr const char* kArchive = "C:\\games\\data.databin";
constexpr const char* kFile = "C:\\temp\\databin-1\\0005.dat";

struct OpenedEntriesTest : testing::Test {
    void SetUp() override {
        files.files[kFile] = {100, 1};
        opened.opened(kArchive, 5, kFile);
    }
    // The file saved by its program at `writeTime`, with `size` bytes.
    void save(std::uint64_t size, std::int64_t writeTime) { files.files[kFile] = {size, writeTime}; }
    // Polls after `wait`, as the window's timer does.
    std::optional<PutBackOffer> pollAfter(std::chrono::milliseconds wait, bool jobRunning = false) {
        clock.time += wait;
        return opened.poll(jobRunning);
    }

    FakeFiles files;
    FakeClock clock;
    OpenedEntries opened{files, clock};
};

// Each step: what happens to the file or the window, then whether poll() offers it.
TEST_F(OpenedEntriesTest, ASavedFileIsOfferedOnceItSettlesAndOncePerChange) {
    enum class Do { Nothing, Save, JobRunning, AnswerLast, PutBackLast };
    struct Step {
        const char* what;
        Do action;
        std::uint64_t size;
        std::int64_t writeTime;
        std::chrono::milliseconds wait;
        bool offered;
    };
    const Step steps[] = {
        {"unchanged", Do::Nothing, 0, 0, 2000ms, false},
        {"saved: seen changed", Do::Save, 120, 2, 200ms, false},
        {"not settled yet", Do::Nothing, 0, 0, 300ms, false},
        {"written again before settling", Do::Save, 150, 3, 200ms, false},
        {"still settling", Do::Nothing, 0, 0, 400ms, false},
        {"settled: asked", Do::Nothing, 0, 0, 200ms, true},
        {"the question is open: not asked twice", Do::Nothing, 0, 0, 500ms, false},
        {"answered no: not asked again", Do::AnswerLast, 0, 0, 2000ms, false},
        {"changed again", Do::Save, 90, 4, 100ms, false},
        {"settled while a job runs: held back", Do::JobRunning, 0, 0, 1000ms, false},
        {"the job ended: asked", Do::Nothing, 0, 0, 100ms, true},
        {"answered yes and put back: agreed with the archive", Do::PutBackLast, 0, 0, 2000ms, false},
        {"same size, newer time", Do::Save, 90, 5, 100ms, false},
        {"settled: asked again", Do::Nothing, 0, 0, 600ms, true},
    };
    std::optional<PutBackOffer> last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.action == Do::Save) save(step.size, step.writeTime);
        if (step.action == Do::AnswerLast || step.action == Do::PutBackLast) {
            ASSERT_TRUE(last);
            EXPECT_TRUE(opened.answered(*last));
            // Declined, the change is not in the archive: it is offered again on closing.
            EXPECT_EQ(opened.unsaved().size(), 1u);
            if (step.action == Do::PutBackLast) opened.putBack(last->path, last->stamp);
            EXPECT_EQ(opened.unsaved().empty(), step.action == Do::PutBackLast);
        }
        const std::optional<PutBackOffer> offer = pollAfter(step.wait, step.action == Do::JobRunning);
        EXPECT_EQ(offer.has_value(), step.offered);
        if (offer) {
            EXPECT_EQ(offer->entryNumber, 5u);
            EXPECT_EQ(offer->path, kFile);
            EXPECT_EQ(offer->question, "0005.dat was changed. Put it back into data.databin?");
            last = offer;
        }
    }
}

TEST_F(OpenedEntriesTest, AFileIsWatchedWhileItsEntryIsShown) {
    EXPECT_EQ(opened.fileOf(kArchive, 5), kFile);
    EXPECT_EQ(opened.fileOf(kArchive, 6), std::nullopt);
    files.files.erase(kFile);  // deleted by hand: opening the entry writes it anew
    EXPECT_EQ(opened.fileOf(kArchive, 5), std::nullopt);
    save(100, 1);
    save(120, 2);
    opened.archiveShown(kArchive, listingOf(6));  // a reload that still has entry 5
    EXPECT_EQ(opened.fileOf(kArchive, 5), kFile);
    opened.archiveShown(kArchive, listingOf(5));  // entry 5 is gone
    EXPECT_EQ(opened.fileOf(kArchive, 5), std::nullopt);
    EXPECT_FALSE(pollAfter(0ms));
    EXPECT_FALSE(pollAfter(1000ms));
    EXPECT_TRUE(opened.unsaved().empty());

    // Asked about, then the entry went while the question was open: not put back.
    opened.opened(kArchive, 5, kFile);
    save(130, 3);
    EXPECT_FALSE(pollAfter(0ms));
    const std::optional<PutBackOffer> offer = pollAfter(600ms);
    ASSERT_TRUE(offer);
    opened.archiveShown(kArchive, listingOf(5));
    EXPECT_FALSE(opened.answered(*offer));

    opened.opened(kArchive, 5, kFile);
    opened.archiveShown("other.databin", listingOf(100));  // another archive
    EXPECT_EQ(opened.fileOf(kArchive, 5), std::nullopt);
}

TEST_F(OpenedEntriesTest, ClosingOffersTheChangesNotPutBack) {
    EXPECT_EQ(opened.closeQuestion(), std::nullopt);
    const std::string other = "C:\\temp\\databin-1\\00012_chara.TMC";
    files.files[other] = {300, 1};
    opened.opened(kArchive, 12, other);

    save(120, 2);  // not even settled: still a change the archive does not have
    ASSERT_EQ(opened.unsaved().size(), 1u);
    EXPECT_EQ(opened.unsaved()[0].entryNumber, 5u);
    EXPECT_EQ(opened.closeQuestion(),
              "0005.dat was changed and is not back in data.databin yet.\n\nPut it back before closing?");

    files.files[other] = {310, 2};
    EXPECT_EQ(opened.closeQuestion(),
              "2 opened entries were changed and are not back in data.databin yet: 0005.dat, "
              "00012_chara.TMC.\n\nPut them back before closing?");

    // Declined when asked, or its put-back failed: still offered on closing, its file kept.
    std::optional<PutBackOffer> offer = pollAfter(0ms);
    offer = pollAfter(600ms);
    ASSERT_TRUE(offer);
    opened.answered(*offer);
    EXPECT_EQ(opened.unsaved().size(), 2u);
    // Yes on closing: each one put back, once its update succeeded.
    for (const UnsavedFile& file : opened.unsaved()) opened.putBack(file.path, file.stamp);
    EXPECT_EQ(opened.closeQuestion(), std::nullopt);
}

TEST(OpenedEntriesTexts, NamesComeFromEitherKindOfPath) {
    EXPECT_EQ(databin::fileNameOf("C:\\a\\b.dat"), "b.dat");
    EXPECT_EQ(databin::fileNameOf("/tmp/a/b.dat"), "b.dat");
    EXPECT_EQ(databin::fileNameOf("b.dat"), "b.dat");
    EXPECT_EQ(putBackQuestion("/t/0005.dat", "DATA.BIN"), "0005.dat was changed. Put it back into DATA.BIN?");
    EXPECT_EQ(noProgramMessage("C:\\t\\0005.dat"),
              "No program is set to open 0005.dat. It is written to C:\\t\\0005.dat: open it from there, and once it "
              "is saved the window offers to put it back.");
}

}  // namespace
}  // namespace gui
