// A folder import of a file far larger than its address space lets the real binary hold, run
// under that limit: the file is compressed (in a dry run too) and compared with its entry in
// pieces. Linux only.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;
using test_support::runToolPrepared;
using test_support::ScratchDir;
using test_support::ToolRun;

constexpr std::size_t kFileSize = std::size_t{32} << 20;
// Less than the file and its stream's buffer take whole, and enough for the binary on one thread.
constexpr rlim_t kAddressSpace = rlim_t{48} << 20;

ToolRun runLimited(const std::vector<std::string>& args) {
    return runToolPrepared(args, [] {
        ::setenv("DATABIN_THREADS", "1", 1);
        const rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
}

TEST(ImportDirMemoryLimit, ALongFileIsCompressedAndComparedInPieces) {
    ScratchDir dir;
    const test_support::ImportArchive archive = test_support::importArchive();
    ASSERT_TRUE(archive_builder::writeFile("archive.bin", archive.bytes));
    const Bytes content = test_support::compressibleContent(93, kFileSize);
    std::filesystem::create_directories("mod");
    ASSERT_TRUE(archive_builder::writeFile("mod/0001.dat", content));
    const std::string stored = std::to_string(archive_builder::zlibCompress(content).size());
    const std::string line =
        " entry 1 with 0001.dat: " + std::to_string(kFileSize) + " bytes (" + stored + " stored).\n";

    const ToolRun dryRun = runLimited({"ngpcImportDir", "mod", "archive.bin", "--dry-run"});
    EXPECT_EQ(dryRun.exitStatus, 0);
    EXPECT_EQ(dryRun.output, "Would replace" + line + "Would replace 1, unchanged 0, skipped 0.\n");
    const ToolRun run = runLimited({"ngpcImportDir", "mod", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "Replaced" + line + "Replaced 1, unchanged 0, skipped 0.\n");
    const ToolRun again = runLimited({"ngpcImportDir", "mod", "archive.bin"});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.output, "Replaced 0, unchanged 1, skipped 0.\n");
}

}  // namespace
