// Compressing a new file's bytes for the import.
#include "databin/format/compress.h"

#include <zlib.h>

namespace databin {

// Takes over the file's bytes, deflates them into a second buffer and keeps whichever one is to be
// stored; the other is freed on return. After a failure the outcome holds no file, and the input
// is gone too.
CompressOutcome compressBytes(platform::PageBuffer raw, std::uint32_t rawSize) {
    CompressOutcome outcome;
    CompressedFile result;
    result.rawSize = rawSize;
    const std::uint32_t capacity = packedCapacity(rawSize);
    platform::PageBuffer packed = platform::allocatePages(capacity);  // fresh pages are zero-filled
    if (!packed) {
        outcome.failure = CompressFailure::NoMemory;
        return outcome;
    }
    // compress2 reads the room from this and overwrites it with the stream's length.
    uLongf packedLength = capacity;
    if (compress2(packed.get(), &packedLength, raw.get(), rawSize, Z_DEFAULT_COMPRESSION) != Z_OK) {
        outcome.failure = CompressFailure::Zlib;
        return outcome;
    }
    result.packedSize = static_cast<std::uint32_t>(packedLength);  // never above capacity, a u32
    // A tie goes to raw: 100 bytes packed to 100 stay raw, packed to 99 they do not.
    result.storedRaw = storedRawFor(result.rawSize, result.packedSize);
    result.bytes = result.storedRaw ? std::move(raw) : std::move(packed);
    outcome.file = std::move(result);
    return outcome;
}

}  // namespace databin
