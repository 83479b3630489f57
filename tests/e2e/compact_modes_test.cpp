// The compacted archive keeps the old one's mode and owner, and an archive reached through a link
// is compacted in its own folder, the link left a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;
using archive_builder::storedEntry;
using archive_builder::textBytes;
using test_support::runTool;
using test_support::ScratchDir;

// Two entries and unused bytes after them: something to reclaim, less than half.
Bytes archiveWithSpareBytes() {
    ArchiveBuilder builder;
    builder.add(storedEntry(Bytes(600, 'a')));
    builder.add(storedEntry(Bytes(600, 'b')));
    builder.trailing(Bytes(300, 0xEE));
    return builder.build();
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(CompactModes, TheCompactedArchiveKeepsItsModeAndOwner) {
    ScratchDir dir;
    archive_builder::writeFile("archive.bin", archiveWithSpareBytes());
    ASSERT_EQ(::chmod("archive.bin", 0640), 0);
    const bool root = ::geteuid() == 0;  // only root may give a file to another user
    if (root) {
        ASSERT_EQ(::chown("archive.bin", 4321, 4321), 0);
    }
    const test_support::ToolRun run = runTool({"ngpcCompact", "archive.bin"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const struct stat after = statOf("archive.bin");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(after.st_uid, 4321u);
        EXPECT_EQ(after.st_gid, 4321u);
    }
    EXPECT_LT(after.st_size, static_cast<off_t>(archiveWithSpareBytes().size()));
}

TEST(CompactModes, AnArchiveReachedThroughALinkIsCompactedBesideItselfAndTheLinkStays) {
    ScratchDir dir;
    fs::create_directory("store");
    archive_builder::writeFile("store/archive.bin", archiveWithSpareBytes());
    fs::create_symlink("store/archive.bin", "link.bin");
    const test_support::ToolRun run = runTool({"ngpcCompact", "link.bin"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("link.bin")));
    EXPECT_LT(fs::file_size("store/archive.bin"), archiveWithSpareBytes().size());
    EXPECT_FALSE(fs::exists("link.bin.compact-tmp"));
    EXPECT_FALSE(fs::exists("store/archive.bin.compact-tmp"));
}

}  // namespace
