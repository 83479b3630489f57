// Inflating one entry's zlib stream into a caller's buffer, reusing the decoder across entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "databin/format/byte_order.h"

namespace databin {

enum class InflateStatus {
    Complete,  // the stream ended and its checksum matched
    Damaged,   // the stream is corrupt or cut short; `produced` bytes came before the fault
    Overflow,  // the output is full and the stream holds more
};

struct InflateResult {
    InflateStatus status;
    std::size_t produced;  // bytes written to the output, never more than its capacity
};

// How an Inflater decodes. Both engines deliver the same bytes and status for a sound stream,
// and zlib's for a stream libdeflate rejects. They differ only on a stream that uses the codes
// deflate reserves (length symbols 286-287, distance symbols 30-31): libdeflate decodes them,
// zlib calls the stream damaged. Since the stream must then also carry the Adler-32 of what
// libdeflate decodes, only an archive crafted for it tells the engines apart.
enum class InflateEngine {
    Zlib,        // zlib's streaming inflate
    Libdeflate,  // libdeflate's whole-buffer decoder, with zlib for the streams it rejects
};

class Inflater {
public:
    // Uses the fastest engine this build has.
    Inflater();
    // Uses `engine`, or zlib when this build lacks it.
    explicit Inflater(InflateEngine engine);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // The engines this build has, fastest first.
    static std::vector<InflateEngine> builtEngines();

    // Inflates the zlib stream `in` into `out[0, capacity)`. Never prints.
    InflateResult inflate(ByteView in, std::uint8_t* out, std::size_t capacity);

    // Inflates the start of a zlib stream whose bytes `nextPiece` hands out in order (an empty
    // view once there are no more) into `out[0, capacity)`, and stops when the output is full:
    // only as much of the stream is asked for as that takes. Complete: the stream ended within
    // the capacity; Overflow: the output filled first; Damaged: the stream is corrupt, or the
    // pieces ran out before its end. Always zlib's streaming inflate. Never prints.
    InflateResult inflateStart(const std::function<ByteView()>& nextPiece, std::uint8_t* out, std::size_t capacity);
    // Goes on with the stream the last inflateStart or inflateMore stopped in, from where it
    // stopped, as if their output had been larger: so that a stream can be decoded a window at a
    // time. The last piece handed out must stay as it was until then, since zlib may not have
    // taken all of it. Never prints.
    InflateResult inflateMore(const std::function<ByteView()>& nextPiece, std::uint8_t* out, std::size_t capacity);

    // After an inflateStart or inflateMore that filled its output (Overflow): what inflate() on
    // the whole stream, with its output full at that very place, would say of the stream's end:
    // Complete (it ends there), Overflow (it holds more) or Damaged. Produces nothing.
    InflateResult inflatePastFullOutput(const std::function<ByteView()>& nextPiece);

    // Inflates the zlib stream whose bytes `nextPiece` hands out in order (an empty view once
    // there are no more) into at most `capacity` bytes of output, decoded into `piece` and handed
    // to `emit` each time `piece` is full. What is left at the end, `produced` minus the bytes
    // emitted, lies at the start of `piece`. The bytes, the status and the count are those
    // inflate() gives with zlib's engine on the whole stream and a `capacity`-byte output.
    // Never prints.
    InflateResult inflatePieces(const std::function<ByteView()>& nextPiece, std::uint64_t capacity,
                                std::span<std::uint8_t> piece, const std::function<void(ByteView)>& emit);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// No zlib stream of `storedSize` bytes inflates to more than this: deflate codes at best
// 258 bytes of output in 2 bits, a ratio of 1032 to 1.
constexpr std::uint64_t maxInflatedSize(std::uint64_t storedSize) { return storedSize * 1032; }

}  // namespace databin
