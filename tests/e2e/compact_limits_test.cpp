// The compaction under real limits of a POSIX system, the real binary in a child process: a file
// size limit (as a full disk behaves) and an archive held by an import. Linux only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "platform/file.h"
#include "support/import_archive.h"
#include "support/laid_out_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;

Bytes bloatedArchive() {
    std::vector<archive_builder::Entry> entries{
        archive_builder::compressedEntry(test_support::compressibleContent(1, 50000)),
        archive_builder::storedEntry(test_support::incompressibleContent(2, 20000)),
    };
    return test_support::layOut(entries, {4000, 60000}).bytes;
}

// The new file may not grow past a few KiB: reserving its space fails, as on a full disk.
TEST(CompactFileSizeLimit, AFullDiskLeavesTheArchiveAsItWasAndNoNewFile) {
    test_support::ScratchDir dir;
    const Bytes before = bloatedArchive();
    archive_builder::writeFile("archive.bin", before);
    const test_support::ToolRun run = test_support::runToolPrepared({"ngpcCompact", "archive.bin"}, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "ERROR!! Can't write archive.bin.compact-tmp; archive.bin is left as it was.\n");
    EXPECT_EQ(archive_builder::readFile("archive.bin").value(), before);
    EXPECT_FALSE(std::filesystem::exists("archive.bin.compact-tmp"));
}

TEST(CompactAccess, AnArchiveHeldByAnImportIsNotCompacted) {
    test_support::ScratchDir dir;
    const Bytes before = bloatedArchive();
    archive_builder::writeFile("archive.bin", before);
    const std::optional<platform::File> held = platform::File::holdExclusive("archive.bin").file;
    ASSERT_TRUE(held);
    const test_support::ToolRun run = test_support::runTool({"ngpcCompact", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "ERROR!! Open databin file archive.bin for writing failed.\n");
    EXPECT_EQ(archive_builder::readFile("archive.bin").value(), before);
}

}  // namespace
