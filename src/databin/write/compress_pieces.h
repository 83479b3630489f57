// Compressing a new file that is too large to hold whole: read in pieces, deflated as a stream
// into the same zlib stream compress2 makes of it, and handed on piece by piece.
#pragma once

#include <cstdint>
#include <functional>

#include "databin/format/byte_order.h"
#include "databin/format/compress.h"
#include "platform/file.h"

namespace databin {

// A file up to this size is read and compressed whole (compressWhole): at most twice this in
// memory. A longer one is compressed in pieces, as its stored bytes are written.
constexpr std::uint64_t kWholeCompressLimit = std::uint64_t{8} << 20;
// The pieces a longer file is read in, and its stream handed on in.
constexpr std::size_t kFilePieceSize = std::size_t{1} << 20;

constexpr bool compressesWhole(std::uint64_t rawSize) { return rawSize <= kWholeCompressLimit; }

// Takes `bytes` of a file's stored bytes, to go at `offset` from their start; false when they
// cannot be written.
using StoredSink = std::function<bool(std::uint64_t offset, ByteView bytes)>;

struct PiecesOutcome {
    CompressFailure failure = CompressFailure::None;
    bool sinkFailed = false;  // the sink refused bytes: no line is due here
    std::uint32_t rawSize = 0;
    std::uint32_t storedSize = 0;
    bool storedRaw = false;
};

// Compresses the `rawSize` bytes of `file` as compressWhole does, reading them and handing the
// stream to `sink` in pieces of `pieceSize`, so that memory stays bounded by a constant. When
// the stream grows as long as the file (storedRawFor), it is given up, and the file's own bytes
// are handed to `sink` instead, from offset 0 again: so `sink` never gets more than
// max(rawSize, 8) bytes, and a stream too long for a record is never made in full.
PiecesOutcome compressInPieces(const platform::File& file, std::uint32_t rawSize, const StoredSink& sink,
                               std::size_t pieceSize = kFilePieceSize);

}  // namespace databin
