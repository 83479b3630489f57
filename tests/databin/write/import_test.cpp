/*
 * Checks the step that prepares a file for import: the room reckoned for its zlib stream, the
 * choice between keeping that stream and storing the file as it is, and the inputs that are
 * refused. The compression tests go through one helper, which writes new.bin, runs compressFile
 * with stdout captured and returns both the result and the text. Expected streams come from the
 * archive builder's own zlib call, so they do not depend on the code under test.
 */
#include "databin/write/import.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "archive_builder/archive_builder.h"
#include "cli/console_events.h"
#include "databin/write/new_file.h"
#include "support/import_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::Bytes;
using test_support::ScratchDir;

// The lines the tests read, as the import prints them.
cli::ConsoleEvents console;

// The bound is length + (length >> 12) + (length >> 14) + (length >> 25) + 13. For 1 << 25 the
// shifts give 8192, 2048 and 1.
TEST(PackedCapacity, IsZlibsOldBoundIn32Bits) {
    EXPECT_EQ(packedCapacity(0), 13u);
    EXPECT_EQ(packedCapacity(4096), 4096u + 1 + 0 + 0 + 13);
    EXPECT_EQ(packedCapacity(1u << 25), (1u << 25) + (1u << 13) + (1u << 11) + 1 + 13);
    // The sum passes 2^32 and comes out as 1310857, far less than the length itself.
    EXPECT_EQ(packedCapacity(0xFFFFFFFF), 0xFFFFFFFFu + 0xFFFFFu + 0x3FFFFu + 0x7Fu + 13u);  // wraps
    // These lengths are small enough that the sum does not wrap, so it can be compared with zlib's
    // compressBound.
    for (std::uint32_t length : {1u, 1000u, 65536u, 123456789u})
        EXPECT_EQ(packedCapacity(length), compressBound(length));
}

struct Compressed {
    std::optional<CompressedFile> file;
    std::string output;
};

// Writes new.bin anew on each call. `archiveId` is the identity of the file that must not be taken
// as input; by default none is given.
Compressed compress(const Bytes& content, std::optional<platform::FileId> archiveId = std::nullopt) {
    archive_builder::writeFile("new.bin", content);
    Compressed result;
    testing::internal::CaptureStdout();
    result.file = compressFile("new.bin", console, archiveId);
    result.output = testing::internal::GetCapturedStdout();
    return result;
}

Bytes storedBytes(const CompressedFile& file) { return Bytes(file.stored().begin(), file.stored().end()); }

TEST(CompressFile, GivesTheZlibStreamAtTheDefaultLevel) {
    ScratchDir dir;
    const Bytes content = test_support::compressibleContent(7, 20000);
    const Compressed result = compress(content);
    ASSERT_TRUE(result.file);
    EXPECT_EQ(result.output, "");
    EXPECT_FALSE(result.file->storedRaw);
    EXPECT_EQ(result.file->rawSize, content.size());
    EXPECT_EQ(storedBytes(*result.file), archive_builder::zlibCompress(content, Z_DEFAULT_COMPRESSION));
    EXPECT_EQ(result.file->packedSize, result.file->storedSize());
    EXPECT_LT(result.file->packedSize, result.file->rawSize);
}

TEST(CompressFile, StoresAFileWhoseStreamIsNotShorterAsItIs) {
    ScratchDir dir;
    // A single byte can never gain: a zlib stream spends six bytes on its header and checksum
    // alone.
    for (const Bytes& content : {test_support::incompressibleContent(8, 5000), Bytes{0x42}}) {
        const Compressed result = compress(content);
        ASSERT_TRUE(result.file);
        EXPECT_TRUE(result.file->storedRaw);
        EXPECT_EQ(result.file->rawSize, content.size());
        EXPECT_EQ(result.file->storedSize(), content.size());
        // packedSize still tells the length of the stream that was given up, while storedSize() is
        // that of the file.
        EXPECT_GE(result.file->packedSize, content.size());
        EXPECT_EQ(storedBytes(*result.file), content);
    }
}

// The exception to the rule above: 8 bytes are not shorter than 0, yet the stream is kept.
TEST(CompressFile, KeepsTheEightByteStreamOfAnEmptyFile) {
    ScratchDir dir;
    const Compressed result = compress({});
    ASSERT_TRUE(result.file);
    EXPECT_FALSE(result.file->storedRaw);
    EXPECT_EQ(result.file->rawSize, 0u);
    EXPECT_EQ(result.file->storedSize(), 8u);
    EXPECT_EQ(storedBytes(*result.file), archive_builder::zlibCompress({}));
}

TEST(CompressFile, RefusesAMissingFileAndTheArchiveItself) {
    ScratchDir dir;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(compressFile("missing.bin", console));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!! Can't open the data file to read: missing.bin\n");

    archive_builder::writeFile("other.bin", {1, 2, 3});
    archive_builder::writeFile("new.bin", {1, 2, 3});
    const std::optional<platform::FileId> otherId = platform::File::openForRead("other.bin")->id();
    // The id is taken before compress() writes new.bin again, so writeFile must keep a file's
    // identity when it writes over it.
    const Compressed self = compress({1, 2, 3}, platform::File::openForRead("new.bin")->id());
    EXPECT_FALSE(self.file);
    EXPECT_EQ(self.output, "ERROR!! Can't open the data file to read: new.bin\n");
    // other.bin holds the same three bytes, so it is the identity and not the content that
    // decides.
    EXPECT_TRUE(compress({1, 2, 3}, otherId).file);
}

}  // namespace
}  // namespace databin
