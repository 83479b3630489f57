// Inflater on zlib's streaming inflate, fed and drained in pieces zlib's 32-bit counters can take.
#include "databin/inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace databin {

struct Inflater::State {
    z_stream stream{};
    bool ready = false;
};

Inflater::Inflater() : state_(std::make_unique<State>()) {
    state_->ready = inflateInit(&state_->stream) == Z_OK;
}

Inflater::~Inflater() {
    if (state_->ready) (void)inflateEnd(&state_->stream);
}

InflateResult Inflater::inflate(ByteView in, std::uint8_t* out, std::size_t capacity) {
    z_stream& stream = state_->stream;
    std::uint8_t noRoom;
    if (out == nullptr) out = &noRoom;  // zlib refuses a null output even when it has no room
    if (!state_->ready || inflateReset(&stream) != Z_OK) return {InflateStatus::Damaged, 0};
    constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();
    std::size_t inLeft = in.size();
    std::size_t outLeft = capacity;
    stream.next_in = const_cast<Bytef*>(in.data());  // zlib's API is not const-correct
    stream.next_out = out;
    stream.avail_in = 0;
    stream.avail_out = 0;
    int code = Z_OK;
    while (code == Z_OK) {
        if (stream.avail_in == 0) {
            stream.avail_in = static_cast<uInt>(std::min(inLeft, kMaxPiece));
            inLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0) {
            stream.avail_out = static_cast<uInt>(std::min(outLeft, kMaxPiece));
            outLeft -= stream.avail_out;
        }
        code = ::inflate(&stream, Z_NO_FLUSH);
    }
    const std::size_t produced = capacity - outLeft - stream.avail_out;
    if (code == Z_STREAM_END) return {InflateStatus::Complete, produced};
    // Z_BUF_ERROR means no progress was possible: either the output is full or the input ran out.
    if (code == Z_BUF_ERROR && produced == capacity && (stream.avail_in > 0 || inLeft > 0)) {
        return {InflateStatus::Overflow, produced};
    }
    return {InflateStatus::Damaged, produced};
}

}  // namespace databin
