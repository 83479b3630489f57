// Records are read with one read of their span when they lie close together, one by one when
// they are scattered: either way each entry holds exactly the record bytes the file has, zeros
// for the rest, and every record cut short is reported once, in table order.
#include "databin/format/index.h"

#include <gtest/gtest.h>

#include <cinttypes>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/format/byte_order.h"
#include "databin/store/archive_reading.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;

constexpr std::uint32_t kEntryCount = 20;

Bytes twentyEntries(archive_builder::Placement& placement, bool reversed) {
    archive_builder::ArchiveBuilder builder;
    for (std::uint32_t i = 0; i < kEntryCount; ++i) {
        archive_builder::Entry entry = archive_builder::storedEntry(Bytes(i, static_cast<std::uint8_t>(i)));
        entry.tailBytes.fill(static_cast<std::uint8_t>(0x40 + i));
        builder.add(entry);
    }
    return builder.recordsReversed(reversed).build(&placement);
}

void setRecordPos(Bytes& archive, std::uint32_t entryNumber, std::uint64_t recordPos) {
    archive_builder::putU32le(archive, 0x30 + 4 * entryNumber, static_cast<std::uint32_t>(recordPos));
}

struct Expected {
    std::vector<DataBinEntry> entries;
    std::string output;
};

// What loading must give: each record from the bytes the file has, zero-filled.
Expected expectedFor(const Bytes& archive) {
    Expected expected;
    for (std::uint32_t i = 0; i < kEntryCount; ++i) {
        const std::uint32_t recordPos = readU32le(archive, 0x30 + 4 * i).value();
        RecordBytes record{};
        for (std::size_t b = 0; b < kEntrySize && recordPos + b < archive.size(); ++b)
            record[b] = archive[recordPos + b];
        expected.entries.push_back(decodeEntry(record));
        if (recordPos + kEntrySize > archive.size()) {
            char line[100];
            std::snprintf(line, sizeof line,
                          "ERROR!! Entry %" PRIu32 ": its record at 0x%08" PRIX32 " runs past the end of the file.\n",
                          i, recordPos);
            expected.output += line;
        }
    }
    return expected;
}

void expectLoadsAsItsBytesSay(const Bytes& archive, const std::string& what) {
    archive_builder::writeFile("archive.bin", archive);
    DataBin dataBin;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadIndex(dataBin, "archive.bin", console)) << what;
    const std::string output = testing::internal::GetCapturedStdout();
    const Expected expected = expectedFor(archive);
    EXPECT_EQ(dataBin.entries, expected.entries) << what;
    EXPECT_EQ(output, expected.output) << what;
}

TEST(LoadIndexRecords, SideBySideOrScatteredEachEntryHoldsItsOwnRecord) {
    test_support::ScratchDir dir;
    for (bool reversed : {false, true}) {
        archive_builder::Placement placement;
        const Bytes archive = twentyEntries(placement, reversed);
        expectLoadsAsItsBytesSay(archive, reversed ? "reversed" : "in order");

        Bytes shared = archive;  // every entry names the record of entry 5
        for (std::uint32_t i = 0; i < kEntryCount; ++i) setRecordPos(shared, i, placement.recordPos[5]);
        expectLoadsAsItsBytesSay(shared, "one record for all");

        Bytes scattered = archive;  // one record far from the others, beyond a gap of 4 KiB
        std::copy_n(archive.begin() + static_cast<long>(placement.recordPos[7]), kEntrySize,
                    std::back_inserter(scattered));
        scattered.insert(scattered.end() - static_cast<long>(kEntrySize), 4096, 0xEE);
        setRecordPos(scattered, 7, scattered.size() - kEntrySize);
        expectLoadsAsItsBytesSay(scattered, "scattered");
        setRecordPos(scattered, 3, scattered.size() + 1000);  // and one past the end
        expectLoadsAsItsBytesSay(scattered, "scattered, one past the end");
    }
}

// Cutting the file anywhere in the records keeps the bytes before the cut, record by record.
TEST(LoadIndexRecords, RecordsCutAnywhereKeepTheBytesBeforeTheCut) {
    test_support::ScratchDir dir;
    archive_builder::Placement placement;
    const Bytes archive = twentyEntries(placement, false);
    const std::size_t recordsStart = placement.recordPos.front();
    for (std::size_t length = recordsStart; length <= recordsStart + kEntrySize * kEntryCount; length += 7) {
        expectLoadsAsItsBytesSay(Bytes(archive.begin(), archive.begin() + static_cast<long>(length)),
                                 "cut at " + std::to_string(length));
    }
}

}  // namespace
}  // namespace databin
