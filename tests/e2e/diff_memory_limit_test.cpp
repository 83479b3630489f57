// The diff's JSON document of many differing entries, made by the real binary under an address
// space limit well below what holding the whole document would take: it is written as it goes
// and comes out whole. Linux only.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <string>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;
using archive_builder::putU32le;
using archive_builder::putU64le;

constexpr std::uint32_t kEntryCount = 400000;
// Held whole, the document's entries take several hundred bytes each; written as they go, the
// tool needs the two indexes, its threads' stacks and arenas, and the bytes in flight.
constexpr rlim_t kAddressSpace = rlim_t{320} << 20;

// An archive of `entryCount` entries that all share one record, stored, of content `content`:
// four bytes of the offset table per entry.
Bytes sharedRecordArchive(std::uint32_t entryCount, const Bytes& content) {
    constexpr std::size_t kTableStart = 0x30;
    constexpr std::size_t kRecordSize = 32;
    const std::size_t recordPos = kTableStart + 4 * std::size_t{entryCount};
    Bytes bytes(recordPos + kRecordSize, 0);
    putU32le(bytes, 0x20, entryCount);  // fileCount; tableBase and dataBase stay 0
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        putU32le(bytes, kTableStart + 4 * std::size_t{i}, static_cast<std::uint32_t>(recordPos));
    }
    putU64le(bytes, recordPos, recordPos + kRecordSize);                          // dataOffset: right after
    putU32le(bytes, recordPos + 8, static_cast<std::uint32_t>(content.size()));   // size
    putU32le(bytes, recordPos + 12, static_cast<std::uint32_t>(content.size()));  // storedSize
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

TEST(DiffMemoryLimit, JsonOfManyDifferingEntriesIsWrittenAsItGoes) {
    test_support::ScratchDir dir;
    ASSERT_TRUE(
        archive_builder::writeFile("old.bin", sharedRecordArchive(kEntryCount, archive_builder::textBytes("abcd"))));
    ASSERT_TRUE(
        archive_builder::writeFile("new.bin", sharedRecordArchive(kEntryCount, archive_builder::textBytes("abce"))));
    const test_support::ToolRun run = test_support::runToolPrepared({"ngpcDiff", "old.bin", "new.bin", "--json"}, [] {
        ::setenv("DATABIN_THREADS", "2", 1);
        const rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(run.exitStatus, 1) << run.errors;
    const std::string summary = "  \"summary\": {\n    \"changed\": " + std::to_string(kEntryCount) +
                                ",\n    \"added\": 0,\n    \"removed\": 0,\n    \"unchanged\": 0\n  }\n}\n";
    ASSERT_GE(run.output.size(), summary.size());
    EXPECT_EQ(run.output.substr(run.output.size() - summary.size()), summary);
    EXPECT_NE(run.output.find("\"entry\": 399999,\n      \"change\": \"changed\""), std::string::npos);
}

}  // namespace
