// Readers and updates of one archive, met by the real binary: each kind keeps the other out for
// the whole of its work, waits a bounded time for the other to end, then says so and stops. The
// other side is a real command of the tool held still at a known step by the fault hook; against
// a Windows build, a Windows process that holds the archive as an update (sharing nothing) or a
// reader (sharing everything) does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "archive_builder/archive_builder.h"
#include "support/child_command.h"
#include "support/file_holder.h"
#include "support/import_archive.h"
#include "support/lock_wait_env.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::FileHolder;
using test_support::PausedChild;
using test_support::runTool;
using test_support::toolIsWindows;
using test_support::toolLines;

constexpr const char* kLastEntry = "4";
// The import of a few bytes over the last entry has written its journal (the head, the old stored
// bytes in 4 pieces, the checksum, 2 flushes), the new bytes and the new length, and flushed: its
// record is next.
constexpr unsigned kRecordStep = 12;
// The extract of the last entry has written its first 1 MiB piece and read its second.
constexpr unsigned kSecondPieceStep = 2;

const Bytes kNewContent = archive_builder::textBytes("the new content of the last entry");
const std::string kImported = "Info: dat size = " + std::to_string(kNewContent.size()) + "\n\nSuccess!!\n\n";
const std::string kNotWritable = "ERROR!! Open databin file archive.bin for writing failed.\n";

// More than a whole read takes (kWholeReadLimit): the last entry is read in 1 MiB pieces.
Bytes lastContent() { return test_support::compressibleContent(5, 9 << 20); }

// Five entries, the last one large, so that reading it takes several pieces.
Bytes fiveEntryArchive() {
    archive_builder::ArchiveBuilder builder;
    for (const char* text : {"zero", "one", "two", "three"}) {
        builder.add(archive_builder::storedEntry(archive_builder::textBytes(text)));
    }
    builder.add(archive_builder::compressedEntry(lastContent()));
    return builder.build();
}

class ReadUpdateLockE2E : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile("archive.bin", before_);
        writeFile("copy.bin", before_);
        writeFile("new.bin", kNewContent);
        fs::create_directory("mod");
        writeFile("mod/0004.dat", kNewContent);
    }

    test_support::ScratchDir dir_;
    const Bytes before_ = fiveEntryArchive();
};

// Holds the archive as an update does: an import stopped just before it writes the record; on
// Windows a process that opened it sharing nothing.
class UpdateUnderWay {
public:
    UpdateUnderWay() {
        if (toolIsWindows()) {
            holder_.emplace("archive.bin", FileHolder::Share::None);
        } else {
            import_.emplace(cli::CommandArgs{"ngpcImport", "new.bin", "archive.bin", kLastEntry}, kRecordStep);
        }
    }
    // True when the import stopped at its step (always with a holder).
    bool holding() const { return !import_ || import_->paused(); }
    // Lets it end; what the import printed, or nothing for a holder.
    std::optional<std::string> end() {
        holder_.reset();
        if (!import_) return std::nullopt;
        return import_->finish().output;
    }

private:
    std::optional<PausedChild> import_;
    std::optional<FileHolder> holder_;
};

TEST_F(ReadUpdateLockE2E, AReaderMeetingAnUpdateWaitsThenStops) {
    UpdateUnderWay update;
    ASSERT_TRUE(update.holding());
    if (!toolIsWindows()) {
        ASSERT_NE(readFile("archive.bin").value(), before_) << "the new bytes are written";
    }
    const std::string busy = "ERROR!! archive.bin is being updated; try again once the update is done.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{"ngpcList", "archive.bin"}, 2, busy},
        {{"ngpcVerify", "archive.bin"}, 2, busy},
        {{"ngpcExtract", "archive.bin", "out"}, 2, busy},
        {{"ngpcFind", "archive.bin", "one"}, 2, busy},
        {{"ngpcDiff", "copy.bin", "archive.bin"}, 2, busy},
        // The unpack's own words for an archive it cannot read for an update, with its status 0.
        {{"ngpcUnpack", "archive.bin"},
         0,
         "ERROR!! archive.bin has an unfinished update, and it cannot be opened for writing to roll it back.\n"},
    };
    for (const Case& c : cases) {
        const test_support::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, c.status) << c.args[0];
        EXPECT_EQ(run.output, toolLines(c.output)) << c.args[0];
    }
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_TRUE(!fs::exists("_outData") || fs::is_empty("_outData"));  // the import makes it
    const std::optional<std::string> imported = update.end();
    if (imported) {
        EXPECT_EQ(*imported, kImported);
    }
}

// A reader that meets an update which ends within the wait reads the archive it left.
TEST_F(ReadUpdateLockE2E, AReaderReadsOnceAnUpdateEndsWithinTheWait) {
    UpdateUnderWay update;
    ASSERT_TRUE(update.holding());
    const test_support::LockWaitFor longWait("60000");
    std::thread ender([&update] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)update.end();
    });
    const auto start = std::chrono::steady_clock::now();
    const test_support::ToolRun waited = runTool({"ngpcExtract", "archive.bin", "out", kLastEntry});
    const auto took = std::chrono::steady_clock::now() - start;
    ender.join();
    EXPECT_EQ(waited.exitStatus, 0);
    EXPECT_EQ(waited.output, toolLines("Extracted 1 of 5 entries to out\n"));
    EXPECT_EQ(readFile("out/0004.dat").value(), toolIsWindows() ? lastContent() : kNewContent);
    EXPECT_LT(took, std::chrono::seconds(30));
}

// Holds the archive as a reader does: an extract of the last entry stopped between its pieces;
// on Windows a process that opened it sharing reading and writing, as the tool's readers do.
class ReadUnderWay {
public:
    ReadUnderWay() {
        if (toolIsWindows()) {
            holder_.emplace("archive.bin", FileHolder::Share::ReadWrite);
            return;
        }
        // One thread reads and writes in turn, so the pause falls between two pieces.
        ::setenv("DATABIN_THREADS", "1", 1);
        extract_.emplace(cli::CommandArgs{"ngpcExtract", "archive.bin", "out", kLastEntry}, kSecondPieceStep);
        ::unsetenv("DATABIN_THREADS");
    }
    bool holding() const { return !extract_ || extract_->paused(); }
    std::optional<test_support::ChildResult> end() {
        holder_.reset();
        if (!extract_) return std::nullopt;
        return extract_->finish();
    }

private:
    std::optional<PausedChild> extract_;
    std::optional<FileHolder> holder_;
};

TEST_F(ReadUpdateLockE2E, AnUpdateMeetingAReaderWaitsThenFindsTheArchiveInUse) {
    ReadUnderWay read;
    ASSERT_TRUE(read.holding());
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"ngpcImport", "new.bin", "archive.bin", kLastEntry}, 0},
        {{"ngpcImportDir", "mod", "archive.bin"}, 1},
        {{"ngpcCompact", "archive.bin", "--force"}, 1},
    };
    // On Windows the reader's open is what shuts the update out, and the writing commands but
    // the import name another program holding the archive.
    const std::string heldElsewhere =
        "ERROR!! Another program, such as the game, has it open; close that program and try again.\n";
    for (const Case& c : cases) {
        const test_support::ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, c.status) << c.args[0];
        const bool namesTheHolder = test_support::toolIsWindows() && c.args[0] != "ngpcImport";
        EXPECT_EQ(run.output, toolLines(kNotWritable + (namesTheHolder ? heldElsewhere : std::string()))) << c.args[0];
        EXPECT_EQ(readFile("archive.bin").value(), before_) << c.args[0];
    }
    const std::optional<test_support::ChildResult> extracted = read.end();
    if (extracted) {
        EXPECT_EQ(extracted->exitStatus, 0);
        EXPECT_EQ(extracted->output, "Extracted 1 of 5 entries to out\n");
        EXPECT_EQ(readFile("out/0004.dat").value(), lastContent()) << "old bytes only";
    }
    EXPECT_EQ(runTool({"ngpcImport", "new.bin", "archive.bin", kLastEntry}).output, toolLines(kImported));
}

}  // namespace
