// Turning a new file's bytes into the bytes an entry stores: their zlib stream, or the bytes
// themselves when the stream would not be shorter. Reading the file is write/new_file's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "databin/base/compress_failure.h"
#include "databin/format/byte_order.h"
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

struct CompressOutcome {
    std::optional<CompressedFile> file;  // set exactly when failure is None
    CompressFailure failure = CompressFailure::None;
};

// Whether a file of `rawSize` bytes whose zlib stream is `packedSize` bytes long is stored as it
// is: the archive reads an entry as compressed only when storedSize < size, and a stream of 4 GiB
// or more could not even be recorded. An empty file keeps its 8-byte stream: with size 0 it
// unpacks to an empty file whatever is stored.
constexpr bool storedRawFor(std::uint64_t rawSize, std::uint64_t packedSize) {
    return rawSize != 0 && packedSize >= rawSize;
}

// Compresses the `rawSize` bytes in `raw` with compress2 at Z_DEFAULT_COMPRESSION, keeping `raw`
// itself as the entry's bytes when the stream would not be shorter.
CompressOutcome compressBytes(platform::PageBuffer raw, std::uint32_t rawSize);

}  // namespace databin
