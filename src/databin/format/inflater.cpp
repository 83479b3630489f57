// Inflater: libdeflate's whole-buffer decoder where the build has it (DATABIN_HAVE_LIBDEFLATE),
// zlib's streaming inflate otherwise and for every stream libdeflate rejects.
#include "databin/format/inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <optional>

#if DATABIN_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace databin {
namespace {

// zlib's streaming inflate, fed and drained in pieces its 32-bit counters can take.
InflateResult inflateWithZlib(z_stream& stream, ByteView in, std::uint8_t* out, std::size_t capacity) {
    if (inflateReset(&stream) != Z_OK) return {InflateStatus::Damaged, 0};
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

// Hands zlib the next piece once it has taken all of the last; `inputLeft` turns false once
// nextPiece hands out its empty view.
void feedWhenEmpty(z_stream& stream, const std::function<ByteView()>& nextPiece, bool& inputLeft) {
    if (stream.avail_in != 0 || !inputLeft) return;
    const ByteView piece = nextPiece();
    inputLeft = !piece.empty();
    stream.next_in = const_cast<Bytef*>(piece.data());  // zlib's API is not const-correct
    stream.avail_in = static_cast<uInt>(piece.size());
}

// zlib's streaming inflate into a small output, with input taken piece by piece as it is needed,
// going on from where the stream stopped: what zlib holds of the last piece is used first.
InflateResult inflateOnWithZlib(z_stream& stream, const std::function<ByteView()>& nextPiece, std::uint8_t* out,
                                std::uint32_t capacity) {
    stream.next_out = out;
    stream.avail_out = capacity;
    bool inputLeft = true;
    int code = Z_OK;
    // With no input left, zlib may still have output to give (a long match, held in its window):
    // only no progress at all (Z_BUF_ERROR) means the stream is cut short.
    while (code == Z_OK && stream.avail_out > 0) {
        feedWhenEmpty(stream, nextPiece, inputLeft);
        code = ::inflate(&stream, Z_NO_FLUSH);
    }
    const std::size_t produced = capacity - stream.avail_out;
    if (code == Z_STREAM_END) return {InflateStatus::Complete, produced};
    if (code == Z_OK && stream.avail_out == 0) return {InflateStatus::Overflow, produced};
    return {InflateStatus::Damaged, produced};
}

// zlib's streaming inflate driven as inflateWithZlib drives it, with the input and the output
// both taken in pieces: zlib decodes the same bytes however its input and output are cut, and
// the loop refills each side exactly when the whole-buffer loop does, so the outcome is the same.
InflateResult inflatePiecesWithZlib(z_stream& stream, const std::function<ByteView()>& nextPiece,
                                    std::uint64_t capacity, std::span<std::uint8_t> piece,
                                    const std::function<void(ByteView)>& emit) {
    if (inflateReset(&stream) != Z_OK) return {InflateStatus::Damaged, 0};
    const auto pieceRoom = static_cast<uInt>(std::min<std::size_t>(piece.size(), std::numeric_limits<uInt>::max()));
    std::uint64_t outLeft = capacity;  // output not yet given to zlib
    std::uint64_t emitted = 0;
    stream.avail_in = 0;
    stream.avail_out = 0;
    stream.next_out = piece.data();
    bool inputLeft = true;
    int code = Z_OK;
    while (code == Z_OK) {
        feedWhenEmpty(stream, nextPiece, inputLeft);
        if (stream.avail_out == 0 && outLeft > 0) {
            const auto full = static_cast<std::size_t>(stream.next_out - piece.data());
            if (full > 0) emit(ByteView(piece.data(), full));
            emitted += full;
            stream.next_out = piece.data();
            stream.avail_out = static_cast<uInt>(std::min<std::uint64_t>(outLeft, pieceRoom));
            outLeft -= stream.avail_out;
        }
        code = ::inflate(&stream, Z_NO_FLUSH);
    }
    const auto rest = static_cast<std::size_t>(stream.next_out - piece.data());
    const std::uint64_t produced = emitted + rest;
    if (code == Z_STREAM_END) return {InflateStatus::Complete, static_cast<std::size_t>(produced)};
    // As in inflateWithZlib: no progress with the output full and input left is an overflow.
    if (code == Z_BUF_ERROR && produced == capacity && (stream.avail_in > 0 || (inputLeft && !nextPiece().empty()))) {
        return {InflateStatus::Overflow, static_cast<std::size_t>(produced)};
    }
    return {InflateStatus::Damaged, static_cast<std::size_t>(produced)};
}

// inflateOnWithZlib from the stream's start.
// After inflateOnWithZlib filled its output: zlib goes on without room, as inflateWithZlib's loop
// has it do once the whole output is full, reading on where no output is needed (a block's header,
// the stream's end and checksum), until it has to write a byte, finds the stream damaged or sees
// its end; input is handed to it whenever it runs out, as the whole buffer would have been there.
InflateResult inflatePastFullWithZlib(z_stream& stream, const std::function<ByteView()>& nextPiece) {
    std::uint8_t noRoom = 0;
    stream.next_out = &noRoom;
    stream.avail_out = 0;
    bool inputLeft = true;
    int code = Z_OK;
    for (;;) {
        feedWhenEmpty(stream, nextPiece, inputLeft);
        code = ::inflate(&stream, Z_NO_FLUSH);
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft) continue;  // it wants the next piece
        if (code != Z_OK) break;
    }
    if (code == Z_STREAM_END) return {InflateStatus::Complete, 0};
    if (code == Z_BUF_ERROR && stream.avail_in > 0) return {InflateStatus::Overflow, 0};
    return {InflateStatus::Damaged, 0};
}

#if DATABIN_HAVE_LIBDEFLATE
// The decoded length of a sound stream, decoded in one call; nothing for any other stream.
// libdeflate does not say how much of a damaged stream decodes, nor where an overflowing one
// is cut, so what it rejects is left to zlib, whose output is the reference.
std::optional<std::size_t> inflateWhole(libdeflate_decompressor* decompressor, ByteView in, std::uint8_t* out,
                                        std::size_t capacity) {
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(decompressor, in.data(), in.size(), out, capacity, &produced);
    if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
    return produced;
}
#endif

}  // namespace

struct Inflater::State {
    z_stream stream{};
    bool streamReady = false;
#if DATABIN_HAVE_LIBDEFLATE
    struct FreeDecompressor {
        void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
    };
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;  // null for the zlib engine
#endif
};

Inflater::Inflater() : Inflater(builtEngines().front()) {}

Inflater::Inflater(InflateEngine engine) : state_(std::make_unique<State>()) {
    state_->streamReady = inflateInit(&state_->stream) == Z_OK;
#if DATABIN_HAVE_LIBDEFLATE
    // Without a decompressor (no memory for it) zlib does all the work.
    if (engine == InflateEngine::Libdeflate) state_->decompressor.reset(libdeflate_alloc_decompressor());
#else
    (void)engine;  // zlib is the only engine of this build
#endif
}

Inflater::~Inflater() {
    if (state_->streamReady) (void)inflateEnd(&state_->stream);
}

std::vector<InflateEngine> Inflater::builtEngines() {
#if DATABIN_HAVE_LIBDEFLATE
    return {InflateEngine::Libdeflate, InflateEngine::Zlib};
#else
    return {InflateEngine::Zlib};
#endif
}

InflateResult Inflater::inflate(ByteView in, std::uint8_t* out, std::size_t capacity) {
    std::uint8_t noRoom;
    if (out == nullptr) out = &noRoom;  // zlib refuses a null output even when it has no room
#if DATABIN_HAVE_LIBDEFLATE
    if (state_->decompressor) {
        if (const auto produced = inflateWhole(state_->decompressor.get(), in, out, capacity)) {
            return {InflateStatus::Complete, *produced};
        }
    }
#endif
    if (!state_->streamReady) return {InflateStatus::Damaged, 0};
    return inflateWithZlib(state_->stream, in, out, capacity);
}

InflateResult Inflater::inflateStart(const std::function<ByteView()>& nextPiece, std::uint8_t* out,
                                     std::size_t capacity) {
    if (!state_->streamReady || inflateReset(&state_->stream) != Z_OK) return {InflateStatus::Damaged, 0};
    state_->stream.avail_in = 0;
    return inflateMore(nextPiece, out, capacity);
}

InflateResult Inflater::inflateMore(const std::function<ByteView()>& nextPiece, std::uint8_t* out,
                                    std::size_t capacity) {
    std::uint8_t noRoom;
    if (out == nullptr) out = &noRoom;
    if (!state_->streamReady) return {InflateStatus::Damaged, 0};
    const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, std::numeric_limits<uInt>::max()));
    return inflateOnWithZlib(state_->stream, nextPiece, out, room);
}

InflateResult Inflater::inflatePastFullOutput(const std::function<ByteView()>& nextPiece) {
    if (!state_->streamReady) return {InflateStatus::Damaged, 0};
    return inflatePastFullWithZlib(state_->stream, nextPiece);
}

InflateResult Inflater::inflatePieces(const std::function<ByteView()>& nextPiece, std::uint64_t capacity,
                                      std::span<std::uint8_t> piece, const std::function<void(ByteView)>& emit) {
    if (!state_->streamReady) return {InflateStatus::Damaged, 0};
    return inflatePiecesWithZlib(state_->stream, nextPiece, capacity, piece, emit);
}

}  // namespace databin
