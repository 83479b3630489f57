// Turning a new file into the bytes an entry stores: its zlib stream, or the file itself when
// the stream would not be shorter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "databin/format/byte_order.h"
#include "platform/file.h"
#include "platform/memory.h"

namespace databin {

struct CompressedFile {
    platform::PageBuffer bytes;    // the zlib stream, or the file's own bytes when storedRaw
    std::uint32_t rawSize = 0;     // length of the file: the record's size
    std::uint32_t packedSize = 0;  // length of the file's zlib stream
    // The archive reads an entry as compressed only when storedSize < size, so a stream that is
    // not shorter than the file would unpack as the stream's bytes; such a file is stored as it is.
    bool storedRaw = false;

    // The record's storedSize: how many bytes the entry occupies in the archive.
    std::uint32_t storedSize() const { return storedRaw ? rawSize : packedSize; }
    ByteView stored() const { return ByteView(bytes.get(), storedSize()); }
};

// Capacity of the buffer that receives a file's zlib stream, in 32-bit arithmetic: the bound
// zlib 1.2.8 gives for compress().
constexpr std::uint32_t packedCapacity(std::uint32_t rawSize) {
    return rawSize + (rawSize >> 12) + (rawSize >> 14) + (rawSize >> 25) + 13;
}

// Why a file could not be made into an entry's bytes.
enum class CompressFailure {
    None,
    CantOpen,  // missing, unreadable, or the archive itself
    CantRead,  // reading stopped short
    TooBig,    // 4 GiB or larger
    NoMemory,  // its bytes or its stream's buffer cannot be allocated
    Zlib,      // zlib reported an error
};

struct CompressOutcome {
    std::optional<CompressedFile> file;  // set exactly when failure is None
    CompressFailure failure = CompressFailure::None;
};

// How a new file is opened: as named (a file the user typed), or only when it is a regular file
// with no link at the last component of its path (a file found in a folder someone else made).
enum class NewFileOpen { FollowLinks, RegularOnly };

// Whether a file of `rawSize` bytes whose zlib stream is `packedSize` bytes long is stored as it
// is: the archive reads an entry as compressed only when storedSize < size, and a stream of 4 GiB
// or more could not even be recorded. An empty file keeps its 8-byte stream: with size 0 it
// unpacks to an empty file whatever is stored.
constexpr bool storedRawFor(std::uint64_t rawSize, std::uint64_t packedSize) {
    return rawSize != 0 && packedSize >= rawSize;
}

// The new file at `path`, opened as `how` says, with its length in `rawSize`; nothing, and why
// in `failure`, when it cannot be opened, is the archive `archiveId` itself, or is 4 GiB or larger.
std::optional<platform::File> openNewFile(const std::string& path, std::optional<platform::FileId> archiveId,
                                          NewFileOpen how, std::uint32_t& rawSize, CompressFailure& failure);

// The `rawSize` bytes of `file`, read whole and compressed with compress2 at Z_DEFAULT_COMPRESSION.
CompressOutcome compressWhole(const platform::File& file, std::uint32_t rawSize);

// compressFile without printing: safe to call from several threads at once.
CompressOutcome compressFileQuietly(const std::string& path, std::optional<platform::FileId> archiveId = std::nullopt,
                                    NewFileOpen how = NewFileOpen::FollowLinks);

// Prints the one error line for `failure` of the file at `path`.
void reportCompressFailure(const std::string& path, CompressFailure failure);

// Reads the file at `path` and compresses it with compress2 at Z_DEFAULT_COMPRESSION. When
// `archiveId` names that very file, it is refused as one that cannot be opened: the archive is
// being rewritten and cannot be its own new content. Prints one error line and returns nothing
// when the file cannot be opened or read, is 4 GiB or larger, does not fit in memory, or zlib fails.
std::optional<CompressedFile> compressFile(const std::string& path,
                                           std::optional<platform::FileId> archiveId = std::nullopt);

}  // namespace databin
