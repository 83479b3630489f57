// The import under real limits of a POSIX system, the real binary in a child process: a file
// size limit (as a full disk behaves), an address space limit, a read-only archive for an
// unprivileged user, and an archive held by another import. Linux only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "archive_builder/archive_builder.h"
#include "platform/file.h"
#include "support/import_archive.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;
using archive_builder::readFile;
using archive_builder::writeFile;
using test_support::ImportArchive;
using test_support::runToolPrepared;
using test_support::ScratchDir;
using test_support::ToolRun;

// Files of the child may not grow beyond `maxFileSize`; a write past it fails with EFBIG
// instead of killing the process, as a full disk fails with ENOSPC.
std::function<void()> fileSizeLimit(rlim_t maxFileSize) {
    return [maxFileSize] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxFileSize, maxFileSize};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

std::function<void()> addressSpaceLimit(rlim_t maxBytes) {
    return [maxBytes] {
        const rlimit limit{maxBytes, maxBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    };
}

std::vector<std::string> importArgs(std::uint32_t destFileId) {
    return {"ngpcImport", "new.bin", "archive.bin", std::to_string(destFileId)};
}

std::string resultOutput(std::size_t rawSize, bool success) {
    return "Info: dat size = " + std::to_string(rawSize) + (success ? "\n\nSuccess!!\n\n" : "\n\nFailed!!\n\n");
}

// With the limit at the archive's own length, nothing may grow it: the import fails before
// any byte changes. A shorter stream over the last entry needs no growth and goes through.
TEST(ImportFileSizeLimit, AnImportThatWouldGrowTheArchiveFailsWithTheArchiveUnchanged) {
    const ImportArchive before = test_support::importArchive();
    const std::uint64_t lastPos = before.placement.dataPos[ImportArchive::kLastEntry];
    const Bytes longer = test_support::compressibleContent(30, 20000);
    const Bytes shorter(60, 's');
    struct Case {
        const char* name;
        std::uint32_t entry;
        Bytes content;
        bool success;
    };
    const Case cases[] = {
        {"append", 1, longer, false},
        {"longer stream over the last entry", ImportArchive::kLastEntry, longer, false},
        {"shorter stream over the last entry", ImportArchive::kLastEntry, shorter, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile("archive.bin", before.bytes);
        writeFile("new.bin", c.content);
        const ToolRun run = runToolPrepared(importArgs(c.entry), fileSizeLimit(before.bytes.size()));
        EXPECT_EQ(run.exitStatus, 0) << c.name;
        EXPECT_EQ(run.output, resultOutput(c.content.size(), c.success)) << c.name;
        const Bytes expected =
            c.success ? test_support::expectedAfterImport(before, c.entry, lastPos,
                                                          archive_builder::zlibCompress(c.content), c.content.size())
                      : before.bytes;
        EXPECT_EQ(readFile("archive.bin").value(), expected) << c.name;
    }
}

// A folder import that would grow the archive past the limit fails as a whole: the entry that
// fits is not written either, and no journal is left.
TEST(ImportFileSizeLimit, AFolderImportThatWouldGrowTheArchiveChangesNothing) {
    ScratchDir dir;
    const ImportArchive before = test_support::importArchive();
    writeFile("archive.bin", before.bytes);
    std::filesystem::create_directory("edits");
    writeFile("edits/0000.dat", test_support::compressibleContent(33, 600));
    writeFile("edits/0001.dat", test_support::incompressibleContent(34, 20000));
    const ToolRun run =
        runToolPrepared({"ngpcImportDir", "edits", "archive.bin"}, fileSizeLimit(before.bytes.size() + 1000));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, "ERROR!! Writing archive.bin failed; it is unchanged.\n");
    EXPECT_EQ(readFile("archive.bin").value(), before.bytes);
    EXPECT_FALSE(std::filesystem::exists("archive.bin-journal"));
}

// Lowering the limit step by step makes each allocation fail in turn: the import succeeds,
// then zlib runs out of memory, then the file's buffers cannot be had. Each is reported with
// one line and leaves the archive unchanged; none crashes.
TEST(ImportMemoryLimit, EveryFailedAllocationIsReportedAndChangesNothing) {
    ScratchDir dir;
    const ImportArchive before = test_support::importArchive();
    const Bytes content(4 << 20, 'a');
    writeFile("new.bin", content);
    const auto runUnder = [&](rlim_t limit) {
        writeFile("archive.bin", before.bytes);
        return runToolPrepared(importArgs(1), addressSpaceLimit(limit));
    };
    constexpr rlim_t kStep = 16 << 10;
    // The least limit, in steps, at which the import succeeds.
    rlim_t low = 1 << 20;
    rlim_t high = 1 << 30;
    ASSERT_EQ(runUnder(high).output, resultOutput(content.size(), true));
    while (high - low > kStep) {
        const rlim_t middle = low + (high - low) / 2 / kStep * kStep;
        (runUnder(middle).output == resultOutput(content.size(), true) ? high : low) = middle;
    }
    const std::string compressError = "ERROR!! Compress data error! new.bin\n";
    const std::string noMemory = "ERROR!! Not enough memory to compress the data file new.bin\n";
    std::set<std::string> seen;
    for (rlim_t limit = high - kStep; limit > high - 64 * kStep && !seen.contains(noMemory); limit -= kStep) {
        const ToolRun run = runUnder(limit);
        EXPECT_EQ(run.exitStatus, 0) << limit;
        EXPECT_TRUE(run.output == compressError || run.output == noMemory) << limit << ": " << run.output;
        EXPECT_EQ(readFile("archive.bin").value(), before.bytes) << limit;
        seen.insert(run.output);
    }
    EXPECT_TRUE(seen.contains(compressError));
    EXPECT_TRUE(seen.contains(noMemory));
}

TEST(ImportAccess, AnArchiveHeldByAnotherImportIsNotOpenedForWriting) {
    ScratchDir dir;
    const ImportArchive before = test_support::importArchive();
    writeFile("archive.bin", before.bytes);
    writeFile("new.bin", test_support::compressibleContent(31, 500));
    const std::optional<platform::File> held = platform::File::holdExclusive("archive.bin").file;
    ASSERT_TRUE(held);
    const ToolRun run = test_support::runTool(importArgs(0));
    EXPECT_EQ(run.output, "ERROR!! Open databin file archive.bin for writing failed.\n");
    EXPECT_EQ(readFile("archive.bin").value(), before.bytes);
}

// Root writes to any file, so the tool runs as an unprivileged user to meet a read-only archive.
// That user may not be able to reach the build's own binary (a checkout in a private folder), so
// it runs a copy in the scratch directory.
TEST(ImportAccess, AReadOnlyArchiveIsNotOpenedForWriting) {
    ScratchDir dir;
    const ImportArchive before = test_support::importArchive();
    writeFile("archive.bin", before.bytes);
    writeFile("new.bin", test_support::compressibleContent(32, 500));
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms::all);  // the unprivileged user creates "_outData/" here
    fs::permissions("archive.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string tool = dir.path() + "/databin";
    fs::copy_file(test_support::builtToolPath(), tool);
    fs::permissions(tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    const ToolRun run = test_support::runProgramPrepared(tool, importArgs(0), [root] {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);  // nobody
    });
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, "ERROR!! Open databin file archive.bin for writing failed.\n");
    EXPECT_TRUE(fs::is_directory("_outData"));
    EXPECT_EQ(readFile("archive.bin").value(), before.bytes);
}

}  // namespace
