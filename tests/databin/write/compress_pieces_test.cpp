#include "databin/write/compress_pieces.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

#include "archive_builder/archive_builder.h"
#include "support/import_archive.h"
#include "support/scratch_dir.h"

namespace databin {
namespace {

using archive_builder::Bytes;
using test_support::ScratchDir;

// What compressInPieces handed on, laid out by offset, and the most it ever reached.
struct Sunk {
    Bytes bytes;
    std::uint64_t furthest = 0;
    PiecesOutcome outcome;
};

Sunk compressFileInPieces(const Bytes& content, std::size_t pieceSize, std::uint32_t rawSize) {
    archive_builder::writeFile("new.bin", content);
    const std::optional<platform::File> file = platform::File::openForRead("new.bin");
    Sunk sunk;
    if (!file) return sunk;
    const StoredSink sink = [&](std::uint64_t offset, ByteView bytes) {
        sunk.furthest = std::max(sunk.furthest, offset + bytes.size());
        if (sunk.bytes.size() < offset + bytes.size()) sunk.bytes.resize(offset + bytes.size());
        std::copy(bytes.begin(), bytes.end(), sunk.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    };
    sunk.outcome = compressInPieces(*file, rawSize, sink, pieceSize);
    return sunk;
}

Sunk compressFileInPieces(const Bytes& content, std::size_t pieceSize) {
    return compressFileInPieces(content, pieceSize, static_cast<std::uint32_t>(content.size()));
}

// Fed in pieces of any size, deflate makes the very stream compress2 makes of the whole file.
TEST(CompressInPieces, MakesTheStreamCompress2MakesOfTheWholeFile) {
    ScratchDir dir;
    const Bytes content = test_support::compressibleContent(21, std::size_t{3} << 20);
    const Bytes whole = archive_builder::zlibCompress(content, Z_DEFAULT_COMPRESSION);
    for (const std::size_t pieceSize : {std::size_t{4096}, std::size_t{1000}, kFilePieceSize}) {
        SCOPED_TRACE(pieceSize);
        const Sunk sunk = compressFileInPieces(content, pieceSize);
        EXPECT_EQ(sunk.outcome.failure, CompressFailure::None);
        EXPECT_FALSE(sunk.outcome.storedRaw);
        EXPECT_EQ(sunk.outcome.rawSize, content.size());
        EXPECT_EQ(sunk.outcome.storedSize, whole.size());
        EXPECT_EQ(sunk.bytes, whole);
    }
}

// A stream that grows as long as the file is given up: the file goes as it is, and no byte is
// handed on beyond its length, the room an update reserves for it.
TEST(CompressInPieces, GivesUpAStreamAsLongAsTheFileAndHandsOnTheFile) {
    ScratchDir dir;
    const Bytes content = test_support::incompressibleContent(22, std::size_t{1} << 20);
    const Sunk sunk = compressFileInPieces(content, 4096);
    EXPECT_EQ(sunk.outcome.failure, CompressFailure::None);
    EXPECT_TRUE(sunk.outcome.storedRaw);
    EXPECT_EQ(sunk.outcome.storedSize, content.size());
    EXPECT_EQ(sunk.furthest, content.size());
    EXPECT_EQ(sunk.bytes, content);
}

TEST(CompressInPieces, AFileShorterThanItsSizeCannotBeRead) {
    ScratchDir dir;
    const Bytes content = test_support::compressibleContent(23, 100000);
    const Sunk sunk = compressFileInPieces(content, 4096, 100001);
    EXPECT_EQ(sunk.outcome.failure, CompressFailure::CantRead);
}

// A file of nearly 4 GiB may have a stream whose bound, or whose length, passes 32 bits: it is
// compressed in pieces, never whole, and stored as it is when its stream is not shorter.
TEST(StoredRawFor, AStreamTooLongForARecordLeavesTheFileAsItIs) {
    struct Case {
        std::uint64_t rawSize;
        std::uint64_t packedSize;
        bool storedRaw;
    };
    const Case cases[] = {
        {0, 8, false},  // an empty file keeps its stream
        {100, 99, false},
        {100, 100, true},
        {100, 101, true},
        {0xFFFFFFFF, 0xFFFFFFFE, false},
        {0xFFFFFFFF, std::uint64_t{0xFFFFFFFF} + 0x100000, true},
        {4294000000, 4294000000 + (4294000000 >> 12) + 13, true},  // its bound passes 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedRawFor(c.rawSize, c.packedSize), c.storedRaw) << c.rawSize << " " << c.packedSize;
    }
    EXPECT_TRUE(compressesWhole(kWholeCompressLimit));
    EXPECT_FALSE(compressesWhole(kWholeCompressLimit + 1));
    EXPECT_FALSE(compressesWhole(4294000000));
    EXPECT_LT(std::uint64_t{packedCapacity(4294000000)}, std::uint64_t{4294000000});  // why not whole
}

}  // namespace
}  // namespace databin
