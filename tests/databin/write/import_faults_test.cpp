// The import under injected write faults: whichever write, cut or flush fails, it reports
// "Failed!!", never rewrites the record after a failed data write, and leaves the archive no
// longer than it was with its old record.
#include "databin/write/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "platform/write_faults.h"
#include "support/import_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

// The lines the tests read, as the commands print them.
cli::ConsoleEvents console;

using archive_builder::Bytes;
using platform::write_faults::WriteFault;
using test_support::ImportArchive;

struct Imported {
    bool ok;
    std::string output;
    Bytes archive;
};

Imported importWith(const Bytes& archive, const Bytes& content, std::uint32_t destFileId,
                    const std::function<void()>& armFault) {
    archive_builder::writeFile("archive.bin", archive);
    archive_builder::writeFile("new.bin", content);
    armFault();
    DataBin dataBin;
    testing::internal::CaptureStdout();
    const bool ok = importEntry(dataBin, "new.bin", "archive.bin", destFileId, console);
    std::string output = testing::internal::GetCapturedStdout();
    platform::write_faults::disarm();
    return {ok, std::move(output), archive_builder::readFile("archive.bin").value()};
}

struct Fault {
    const char* name;
    std::function<void()> arm;
};

// Faults at the first few calls of each kind: the journal's writes, cut and flushes come first,
// then the archive's new bytes, cut, flush, record and flush; every one fails the import.
const Fault kFaults[] = {
    {"new bytes not written", [] { platform::write_faults::armWrite(1, WriteFault::Fail); }},
    {"new bytes written in part", [] { platform::write_faults::armWrite(1, WriteFault::Short); }},
    {"file not cut after the new bytes", [] { platform::write_faults::armSetLength(1); }},
    {"new bytes not flushed", [] { platform::write_faults::armSync(1); }},
    {"record not written", [] { platform::write_faults::armWrite(2, WriteFault::Fail); }},
    {"record written in part", [] { platform::write_faults::armWrite(2, WriteFault::Short); }},
    {"record not flushed", [] { platform::write_faults::armSync(2); }},
};

std::string failedOutput(std::size_t rawSize) {
    return "Info: dat size = " + std::to_string(rawSize) + "\n\nFailed!!\n\n";
}

Bytes recordOf(const Bytes& archive, std::uint64_t recordPos) {
    return Bytes(archive.begin() + recordPos, archive.begin() + recordPos + kEntrySize);
}

TEST(ImportFaults, WithoutAFaultTheImportSucceeds) {
    test_support::ScratchDir dir;
    const ImportArchive before = test_support::importArchive();
    const Bytes content = test_support::compressibleContent(20, 3000);
    const Imported imported = importWith(before.bytes, content, 1, [] {});
    EXPECT_TRUE(imported.ok);
    EXPECT_EQ(imported.output, "Info: dat size = 3000\n\nSuccess!!\n\n");
    EXPECT_EQ(imported.archive, test_support::expectedAfterImport(before, 1, before.bytes.size(),
                                                                  archive_builder::zlibCompress(content), 3000));
}

TEST(ImportFaults, AFailedAppendLeavesTheArchiveByteForByteAsItWas) {
    const ImportArchive before = test_support::importArchive();
    const Bytes content = test_support::compressibleContent(21, 3000);
    for (const Fault& fault : kFaults) {
        test_support::ScratchDir dir;
        const Imported imported = importWith(before.bytes, content, 1, fault.arm);
        EXPECT_FALSE(imported.ok) << fault.name;
        EXPECT_EQ(imported.output, failedOutput(content.size())) << fault.name;
        EXPECT_EQ(imported.archive, before.bytes) << fault.name;
    }
}

// Over the last entry the new bytes take the old ones' place, so those may be lost; the record
// and everything before the entry's bytes are kept, and the file does not grow.
TEST(ImportFaults, AFailedOverwriteKeepsTheRecordAndDoesNotGrowTheFile) {
    const ImportArchive before = test_support::importArchive();
    const std::uint64_t lastPos = before.placement.dataPos[ImportArchive::kLastEntry];
    const std::uint64_t recordPos = before.placement.recordPos[ImportArchive::kLastEntry];
    for (const Bytes& content : {test_support::compressibleContent(22, 20000), Bytes(60, 's')}) {
        for (const Fault& fault : kFaults) {
            test_support::ScratchDir dir;
            const Imported imported = importWith(before.bytes, content, ImportArchive::kLastEntry, fault.arm);
            EXPECT_FALSE(imported.ok) << fault.name;
            EXPECT_EQ(imported.output, failedOutput(content.size())) << fault.name;
            EXPECT_LE(imported.archive.size(), before.bytes.size()) << fault.name;
            ASSERT_GE(imported.archive.size(), lastPos) << fault.name;
            EXPECT_EQ(recordOf(imported.archive, recordPos), recordOf(before.bytes, recordPos)) << fault.name;
            EXPECT_TRUE(std::equal(before.bytes.begin(), before.bytes.begin() + lastPos, imported.archive.begin()))
                << fault.name;
        }
    }
}

// A fault at any one call of the update, journal or archive, leaves the archive byte for byte as
// it was, the entry's old bytes included; past the update's last call of a kind it succeeds.
TEST(ImportFaults, AFaultAtAnyCallLeavesTheArchiveByteForByteAsItWas) {
    const ImportArchive before = test_support::importArchive();
    const Bytes content = test_support::compressibleContent(23, 20000);
    using Arm = std::function<void(unsigned)>;
    const std::pair<const char*, Arm> kinds[] = {
        {"write", [](unsigned n) { platform::write_faults::armWrite(n, WriteFault::Short); }},
        {"sync", [](unsigned n) { platform::write_faults::armSync(n); }},
        {"setLength", [](unsigned n) { platform::write_faults::armSetLength(n); }},
        {"remove", [](unsigned n) { platform::write_faults::armRemove(n); }},
    };
    for (const auto& [kind, arm] : kinds) {
        unsigned failures = 0;
        for (unsigned n = 1; n <= 12; ++n) {
            test_support::ScratchDir dir;
            const Imported imported =
                importWith(before.bytes, content, ImportArchive::kLastEntry, [&arm = arm, n] { arm(n); });
            EXPECT_FALSE(std::filesystem::exists("archive.bin-journal")) << kind << " " << n;
            if (imported.ok) continue;
            ++failures;
            EXPECT_EQ(imported.output, failedOutput(content.size())) << kind << " " << n;
            EXPECT_EQ(imported.archive, before.bytes) << kind << " " << n;
        }
        EXPECT_GE(failures, 1u) << kind;
    }
}

}  // namespace
}  // namespace databin
