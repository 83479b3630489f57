// A bomb, a stream of a megabyte that inflates to a gibibyte, read by the real binary under an
// address space limit well below what reading it whole would take: the verify, the unpack and
// the extract decode it as a stream and give the whole content. Linux only.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "archive_builder/archive_builder.h"
#include "support/run_tool.h"
#include "support/scratch_dir.h"

namespace {

using archive_builder::Bytes;
using test_support::runToolPrepared;
using test_support::ScratchDir;
using test_support::ToolRun;

constexpr std::uint32_t kBombMebibytes = 1024;
constexpr std::uint64_t kBombSize = std::uint64_t{kBombMebibytes} << 20;
// Far below the gibibyte a whole read takes, and enough for the binary, its threads' stacks and
// their allocators' arenas.
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;

// Runs the tool on `threads` threads within kAddressSpace bytes of address space.
ToolRun runLimited(const std::vector<std::string>& args, const char* threads) {
    return runToolPrepared(args, [threads] {
        ::setenv("DATABIN_THREADS", threads, 1);
        const rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
    });
}

// True when the file at `path` holds `length` zero bytes, read in pieces.
bool holdsZeros(const std::string& path, std::uint64_t length) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> piece(1 << 20);
    std::uint64_t seen = 0;
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            if (piece[i] != 0) return false;
        }
        seen += got;
    }
    return seen == length;
}

TEST(BombMemoryLimit, IsVerifiedUnpackedAndExtractedWhole) {
    ScratchDir dir;
    archive_builder::ArchiveBuilder builder;
    builder.add(archive_builder::storedEntry(archive_builder::textBytes("before")));
    builder.add(archive_builder::zeroBombEntry(kBombMebibytes));
    builder.add(archive_builder::storedEntry(archive_builder::textBytes("after")));
    const Bytes archive = builder.build();
    ASSERT_LT(archive.size(), std::size_t{2} << 20);
    ASSERT_TRUE(archive_builder::writeFile("bomb.databin", archive));

    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(threads);
        const ToolRun verify = runLimited({"ngpcVerify", "bomb.databin"}, threads);
        EXPECT_EQ(verify.exitStatus, 0);
        EXPECT_EQ(verify.output,
                  "Checked 3 entries: 0 damaged, " + std::to_string(kBombSize + 11) + " bytes decoded\n");
    }

    const ToolRun unpack = runLimited({"ngpcUnpack", "bomb.databin"}, "2");
    EXPECT_EQ(unpack.exitStatus, 0);
    EXPECT_EQ(unpack.output, "");
    EXPECT_EQ(archive_builder::readFile("_outData/0000.dat"), archive_builder::textBytes("before"));
    EXPECT_TRUE(holdsZeros("_outData/0001.dat", kBombSize));
    EXPECT_EQ(archive_builder::readFile("_outData/0002.dat"), archive_builder::textBytes("after"));
    std::filesystem::remove_all("_outData");

    const ToolRun extract = runLimited({"ngpcExtract", "bomb.databin", "out", "1-2"}, "2");
    EXPECT_EQ(extract.exitStatus, 0);
    EXPECT_EQ(extract.output, "Extracted 2 of 3 entries to out\n");
    EXPECT_TRUE(holdsZeros("out/0001.dat", kBombSize));
    EXPECT_EQ(archive_builder::readFile("out/0002.dat"), archive_builder::textBytes("after"));
}

}  // namespace
