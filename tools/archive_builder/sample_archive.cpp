// Sample archive content.
#include "sample_archive.h"

#include <cstring>
#include <string>

namespace archive_builder {
namespace {

// Here and in the two functions below, length is the size out should reach, not the number of
// bytes to add. Whole 12-byte vertices are written, so up to 11 bytes can be left for the caller
// to fill.
void appendFloats(Rng& rng, Bytes& out, std::size_t length) {
    // Vertex data: smooth coordinates whose high bytes repeat, as in real meshes.
    float x = 0, y = 0, z = 0;
    while (out.size() + 12 <= length) {
        // unit() lies in [0, 1), so x and y drift by at most 0.05 a vertex; z takes one of 16
        // steps from 0 to 3.75.
        x += static_cast<float>(rng.unit() - 0.5) * 0.1f;
        y += static_cast<float>(rng.unit() - 0.5) * 0.1f;
        z = static_cast<float>(rng.below(16)) * 0.25f;
        for (float value : {x, y, z}) {
            std::uint8_t bytes[4];
            std::memcpy(bytes, &value, 4);
            out.insert(out.end(), bytes, bytes + 4);
        }
    }
}

void appendIndices(Rng& rng, Bytes& out, std::size_t length) {
    // Indices climb by 0 to 2 from a random start, and the 16-bit casts wrap them past 65535.
    std::uint16_t base = static_cast<std::uint16_t>(rng.below(60000));
    while (out.size() + 2 <= length) {
        const std::uint16_t index = static_cast<std::uint16_t>(base + rng.below(8));
        out.push_back(static_cast<std::uint8_t>(index));
        out.push_back(static_cast<std::uint8_t>(index >> 8));
        base = static_cast<std::uint16_t>(base + rng.below(3));
    }
}

void appendText(Rng& rng, Bytes& out, std::size_t length) {
    static const char* const kWords[] = {"mesh",  "bone", "texture", "anim",   "stage",  "enemy", "boss",  "effect",
                                         "sound", "menu", "player",  "weapon", "shadow", "light", "camera"};
    while (out.size() < length) {
        // Two draws in two statements: the operands of + may be evaluated in either order, and the
        // content must not depend on the compiler.
        const bool lineEnds = rng.below(5) == 0;
        const std::string word = std::string(kWords[rng.below(15)]) + (lineEnds ? "\n" : " ");
        out.insert(out.end(), word.begin(), word.end());
    }
    // The last word may run past length, so it is cut there.
    out.resize(length);
}

}  // namespace

std::uint64_t Rng::next() {
    // Only this addition changes the state; the mixing below works on a copy. Unsigned overflow
    // wraps by definition.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Bytes gameLikeContent(Rng& rng, std::size_t length) {
    Bytes out;
    out.reserve(length);
    while (out.size() < length) {
        // A chunk spans 512 to 8703 bytes, less only when length cuts it. Size is drawn before
        // kind, and swapping the draws would change the content of every seed.
        const std::size_t chunkEnd = std::min(length, out.size() + 512 + rng.below(8192));
        switch (rng.below(5)) {
            case 0:
                appendFloats(rng, out, chunkEnd);
                break;
            case 1:
                appendIndices(rng, out, chunkEnd);
                break;
            case 2:
                appendText(rng, out, chunkEnd);
                break;
            case 3:
                out.resize(chunkEnd, 0);
                break;
            // Rows are 16 bytes, aligned to the start of out: four random bytes, then each
            // column's own number, 4 to 15.
            default: {  // table rows with a few varying fields
                while (out.size() < chunkEnd) out.push_back(out.size() % 16 < 4 ? rng.below(256) : out.size() % 16);
            }
        }
        // For example, a 512-byte chunk of floats holds 42 vertices, 504 bytes, and gets 8 zeros.
        if (out.size() < chunkEnd) out.resize(chunkEnd, 0);  // chunks of whole records may stop short
    }
    return out;
}

Bytes noiseContent(Rng& rng, std::size_t length) {
    Bytes out(length);
    for (auto& byte : out) byte = static_cast<std::uint8_t>(rng.next() >> 56);
    return out;
}

ArchiveBuilder sampleArchive(const SampleOptions& options) {
    Rng rng(options.seed);
    ArchiveBuilder builder;
    builder.tableBase(0).dataBase(0);
    // With the default mean of 16384, sizes run from 64 to 32831.
    const auto sizeOf = [&] { return 64 + rng.below(static_cast<std::uint32_t>(2 * options.meanEntrySize)); };
    while (builder.entryCount() < options.entryCount) {
        const std::uint32_t kind = rng.below(10);
        // A model takes two entries, so with one place left a 0 falls through to the noise branch
        // and the count is met exactly.
        if (kind == 0 && builder.entryCount() + 2 <= options.entryCount) {
            const std::string name = "model" + std::to_string(builder.entryCount());
            Bytes model = modelContent(name, sizeOf());
            // The first 0x60 bytes stay as modelContent made them; the body replaces exactly the
            // rest.
            const Bytes body = gameLikeContent(rng, model.size() - 0x60);
            std::copy(body.begin(), body.end(), model.begin() + 0x60);
            builder.add(compressedEntry(model));
            builder.add(compressedEntry(gameLikeContent(rng, sizeOf())));  // its companion list
        } else if (kind <= 2) {
            builder.add(storedEntry(noiseContent(rng, sizeOf())));
        } else {
            builder.add(compressedEntry(gameLikeContent(rng, sizeOf())));
        }
    }
    return builder;
}

}  // namespace archive_builder
