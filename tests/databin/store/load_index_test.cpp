/*
 * Loads small built archives through loadIndex and checks what ends up in the DataBin, what is
 * reported and what is created on disk, for sound, empty, patched and cut-off files. Most tests
 * take an archive from threeEntries(), bend its count, bases or table values, and pass it to
 * load(), which writes it out, runs loadIndex and returns the result with the captured output.
 * Expected positions come from the builder's placement or are worked out from the patched bytes.
 * File names are relative, so a ScratchDir has to be alive before anything is written.
 */
#include "databin/store/archive_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::storedEntry;
using test_support::ScratchDir;

// Loads `archive` from a file in the current (scratch) directory, capturing what loading prints.
struct Loaded {
    bool ok;
    DataBin dataBin;
    std::string output;
};

// The capture starts after the file is written and ends before the return, because googletest
// allows one stdout capture at a time: a test must not hold its own capture while calling this.
// Whatever `pass` prints would land in `output` too.
Loaded load(const Bytes& archive, IndexPass pass = nullptr) {
    archive_builder::writeFile("archive.bin", archive);
    Loaded loaded;
    testing::internal::CaptureStdout();
    loaded.ok = loadIndex(loaded.dataBin, "archive.bin", console, pass);
    loaded.output = testing::internal::GetCapturedStdout();
    return loaded;
}

// Entry i holds 10 + i bytes of value i and tail bytes of 0x70 + i, so sizes 10, 11, 12 and tails
// 0x70, 0x71, 0x72 tell the records apart if any are mixed up. The builder itself is returned, so
// that a test can still change the layout before build().
ArchiveBuilder threeEntries() {
    ArchiveBuilder builder;
    for (std::uint8_t i = 0; i < 3; ++i) {
        archive_builder::Entry entry = storedEntry(Bytes(10 + i, i));
        entry.tailBytes.fill(static_cast<std::uint8_t>(0x70 + i));
        builder.add(entry);
    }
    return builder;
}

TEST(LoadIndex, ReadsEveryRecordInTableOrderWhereverItLies) {
    ScratchDir dir;
    for (bool reversed : {false, true}) {
        archive_builder::Placement placement;
        // Both bases are non-zero so that a position computed without one of them would differ
        // from the placement. Reversing moves the records in the file, while table value i must
        // still lead to entry i.
        const Bytes archive = threeEntries().tableBase(0x1000).dataBase(7).recordsReversed(reversed).build(&placement);
        const Loaded loaded = load(archive);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.output, "");
        EXPECT_EQ(loaded.dataBin.archiveSize, archive.size());
        ASSERT_EQ(loaded.dataBin.entries.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded.dataBin.recordPositions[i], placement.recordPos[i]);
            const DataBinEntry& entry = loaded.dataBin.entries[i];
            EXPECT_EQ(entry.size, 10 + i);
            EXPECT_EQ(entry.tailBytes[0], 0x70 + i);
            EXPECT_EQ(dataPosFor(loaded.dataBin.header(), entry), placement.dataPos[i]);
        }
    }
}

TEST(LoadIndex, RecordPosIsTheTableValuePlusTableBaseWrappingAt32Bits) {
    ScratchDir dir;
    // With a count of 1 only the table value patched below is followed; the new tableBase would
    // shift the other two as well.
    Bytes archive = threeEntries().fileCount(1).build();
    archive_builder::putU32le(archive, 0x10, 0xFFFFFFF0);  // tableBase
    archive_builder::putU32le(archive, 0x30, 0x20);        // table value 0
    const Loaded loaded = load(archive);
    ASSERT_TRUE(loaded.ok);
    // 0x20 + 0xFFFFFFF0 is 0x100000010, of which 32 bits keep 0x10.
    EXPECT_EQ(loaded.dataBin.recordPositions.at(0), 0x10u);
    RecordBytes expected;
    std::copy_n(archive.begin() + 0x10, kEntrySize, expected.begin());  // the record overlaps the header
    EXPECT_EQ(loaded.dataBin.entries.at(0), decodeEntry(expected));
}

TEST(LoadIndex, EmptyIndexLoadsCreatesTheOutputDirectoryAndRunsThePass) {
    ScratchDir dir;
    // Static, so the lambda can count without capturing; it is reset because a static outlives one
    // run of the test when tests are repeated.
    static int passRuns;
    passRuns = 0;
    const IndexPass countingPass = [](DataBin& dataBin, const platform::File&, const std::string& outputDir) {
        ++passRuns;
        return dataBin.entries.empty() && outputDir == "_outData/";
    };
    // A 48-byte header with fileCount 0, and files that end at or before the fileCount field.
    for (std::size_t length : {std::size_t{48}, std::size_t{0x20}, std::size_t{5}, std::size_t{0}}) {
        Bytes archive = ArchiveBuilder().build();
        // The built archive is 48 bytes, so this only ever cuts. At 0x20 the file stops just
        // before the count, and that must load like a count of 0.
        archive.resize(length);
        const Loaded loaded = load(archive, countingPass);
        EXPECT_TRUE(loaded.ok) << length;
        EXPECT_EQ(loaded.output, "");
        EXPECT_TRUE(std::filesystem::is_directory("_outData"));
    }
    EXPECT_EQ(passRuns, 4);
}

TEST(LoadIndex, MissingArchiveFailsSilentlyAndCreatesNothing) {
    ScratchDir dir;
    DataBin dataBin;
    testing::internal::CaptureStdout();
    // Calls loadIndex directly, since load() would first write the archive that has to be missing.
    EXPECT_FALSE(loadIndex(dataBin, "no-such-archive.bin", console));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("_outData"));
}

TEST(LoadIndex, OffsetTablePastTheEndOfTheFileIsADamagedArchive) {
    ScratchDir dir;
    // The file is cut to 60 bytes, room for three table values. A count of 4 needs 64, one value
    // too many. For 0xFFFFFFFF the end of the table, 48 + 4 * count, would wrap to 44 in 32 bits
    // and seem to fit.
    for (std::uint32_t fileCount : {4u, 1000u, 0xFFFFFFFFu}) {
        const Bytes archive = threeEntries().fileCount(fileCount).build();
        archive_builder::writeFile("archive.bin", Bytes(archive.begin(), archive.begin() + 48 + 4 * 3));
        const Loaded loaded = load(Bytes(archive.begin(), archive.begin() + 48 + 4 * 3));
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.output, "ERROR!! Damaged databin file: its offset table of " + std::to_string(fileCount) +
                                     " entries runs past the end of the file.\n");
        EXPECT_TRUE(loaded.dataBin.entries.empty());
    }
}

// The store and the index print nothing themselves: what they find reaches the caller's sink.
TEST(LoadIndex, ReportsItsFaultsToTheSinkAndPrintsNothing) {
    // The events' texts live only as long as report(): the recorder keeps what it needs then.
    struct Recorded : EventSink {
        std::vector<std::string> facts;
        void report(const Event& event) override {
            if (const auto* table = std::get_if<OffsetTablePastEndEvent>(&event)) {
                facts.push_back("table of " + std::to_string(table->fileCount));
            } else if (const auto* tooShort = std::get_if<ArchiveTooShortEvent>(&event)) {
                facts.push_back(std::string(tooShort->path) + " of " + std::to_string(tooShort->size));
            } else if (const auto* unopenable = std::get_if<ArchiveUnopenableEvent>(&event)) {
                facts.push_back("no " + std::string(unopenable->path));
            } else {
                // An event of any other kind still leaves a fact, so the comparison at the end
                // fails on it.
                facts.push_back("other");
            }
        }
    };
    ScratchDir dir;
    const Bytes archive = threeEntries().fileCount(1000).build();
    // One byte short of the 48-byte header.
    archive_builder::writeFile("short.bin", Bytes(archive.begin(), archive.begin() + 47));
    archive_builder::writeFile("archive.bin", Bytes(archive.begin(), archive.begin() + 48 + 4 * 3));
    Recorded recorded;
    DataBin dataBin;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadIndex(dataBin, "archive.bin", recorded));
    EXPECT_FALSE(openArchive("short.bin", recorded));
    EXPECT_FALSE(openArchive("no-such-archive.bin", recorded));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(recorded.facts, (std::vector<std::string>{"table of 1000", "short.bin of 47", "no no-such-archive.bin"}));
}

TEST(LoadIndex, RecordsPastTheEndKeepZerosForTheirMissingBytes) {
    ScratchDir dir;
    Bytes archive = threeEntries().build();
    // Only the last 4 bytes of the file belong to this record; the rest of it must read as zeros.
    archive_builder::putU32le(archive, 0x30 + 4, static_cast<std::uint32_t>(archive.size() - 4));    // entry 1: partly
    archive_builder::putU32le(archive, 0x30 + 8, static_cast<std::uint32_t>(archive.size() + 100));  // entry 2: wholly
    const Loaded loaded = load(archive);
    // Records that run past the end are reported but do not fail the load, unlike an offset table
    // that does.
    ASSERT_TRUE(loaded.ok);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "ERROR!! Entry 1: its record at 0x%08zX runs past the end of the file.\n"
                  "ERROR!! Entry 2: its record at 0x%08zX runs past the end of the file.\n",
                  archive.size() - 4, archive.size() + 100);
    EXPECT_EQ(loaded.output, expected);
    RecordBytes partial{};
    std::copy(archive.end() - 4, archive.end(), partial.begin());
    EXPECT_EQ(loaded.dataBin.entries[1], decodeEntry(partial));
    EXPECT_EQ(loaded.dataBin.entries[2], DataBinEntry{});
    EXPECT_EQ(loaded.dataBin.entries[0].size, 10u);  // the sound record is unaffected
}

TEST(LoadIndex, EveryTruncationLoadsOrFailsCleanly) {
    ScratchDir dir;
    const Bytes archive = threeEntries().build();
    for (std::size_t length = 0; length <= archive.size(); ++length) {
        const Loaded loaded = load(Bytes(archive.begin(), archive.begin() + static_cast<long>(length)));
        // Three outcomes by length: up to 0x20 the count is absent and the index loads empty; from
        // 0x21 to 59 a count is there but its table is cut, so loading fails; from 60 on all three
        // entries load, even where their records are missing.
        const bool tableFits = length >= 48 + 4 * 3;
        const bool countPresent = length > 0x20;
        EXPECT_EQ(loaded.ok, tableFits || !countPresent) << length;
        EXPECT_EQ(loaded.dataBin.entries.size(), tableFits ? 3u : 0u) << length;
    }
}

}  // namespace
}  // namespace databin
