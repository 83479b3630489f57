// A new file's zlib stream made piece by piece with deflate, or the file itself when the
// stream would not be shorter.
#include "databin/write/compress_pieces.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace databin {
namespace {

// A deflate stream set up as compress2 sets up its own, so that both make the same bytes of a
// file however it is fed; ended on every path.
class Deflater {
public:
    Deflater() { ready_ = deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater() {
        if (ready_) (void)deflateEnd(&stream_);  // only frees; a stream given up midway returns Z_DATA_ERROR
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// Hands the file's own bytes to `sink`, in pieces through `room`.
PiecesOutcome storeRaw(const platform::File& file, std::uint32_t rawSize, const StoredSink& sink,
                       std::vector<std::uint8_t>& room) {
    PiecesOutcome outcome{.rawSize = rawSize, .storedSize = rawSize, .storedRaw = true};
    for (std::uint64_t offset = 0; offset < rawSize;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(rawSize - offset, room.size()));
        if (file.readAt(offset, room.data(), wanted) != wanted) {
            outcome.failure = CompressFailure::CantRead;
            return outcome;
        }
        if (!sink(offset, ByteView(room.data(), wanted))) {
            outcome.sinkFailed = true;
            return outcome;
        }
        offset += wanted;
    }
    return outcome;
}

}  // namespace

PiecesOutcome compressInPieces(const platform::File& file, std::uint32_t rawSize, const StoredSink& sink,
                               std::size_t pieceSize) {
    PiecesOutcome outcome{.rawSize = rawSize};
    std::vector<std::uint8_t> input(pieceSize);
    std::vector<std::uint8_t> output(pieceSize);
    Deflater deflater;
    if (!deflater.ready()) {
        outcome.failure = CompressFailure::NoMemory;  // deflateInit fails only for want of memory here
        return outcome;
    }
    z_stream& stream = deflater.stream();
    std::uint64_t readPos = 0;
    std::uint64_t packedSize = 0;
    for (;;) {
        if (stream.avail_in == 0 && readPos < rawSize) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(rawSize - readPos, pieceSize));
            if (file.readAt(readPos, input.data(), wanted) != wanted) {
                outcome.failure = CompressFailure::CantRead;
                return outcome;
            }
            stream.next_in = input.data();
            stream.avail_in = static_cast<uInt>(wanted);
            readPos += wanted;
        }
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(pieceSize);
        const int status = deflate(&stream, readPos == rawSize ? Z_FINISH : Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            outcome.failure = CompressFailure::Zlib;
            return outcome;
        }
        const std::size_t produced = pieceSize - stream.avail_out;
        // Known to be no shorter than the file before it is all made: the file goes as it is.
        if (storedRawFor(rawSize, packedSize + produced)) return storeRaw(file, rawSize, sink, input);
        if (produced > 0 && !sink(packedSize, ByteView(output.data(), produced))) {
            outcome.sinkFailed = true;
            return outcome;
        }
        packedSize += produced;
        if (status == Z_STREAM_END) break;
    }
    outcome.storedSize = static_cast<std::uint32_t>(packedSize);  // shorter than the file, or 8 bytes
    return outcome;
}

}  // namespace databin
