// Deterministic, game-like sample archives: models with their companions, compressed entries
// of structured binary data, stored entries of incompressible data.
#pragma once

#include <cstdint>

#include "archive_builder.h"

namespace archive_builder {

// splitmix64: small, fast and the same on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

// Structured data that compresses about 2-3x: float vertices, index lists, tables, text, zero runs.
Bytes gameLikeContent(Rng& rng, std::size_t length);
// Incompressible bytes.
Bytes noiseContent(Rng& rng, std::size_t length);

struct SampleOptions {
    std::uint32_t entryCount = 300;
    std::uint64_t seed = 1;
    std::size_t meanEntrySize = 16 * 1024;
};

// About 10% models (each followed by its companion), 20% stored noise, the rest compressed.
ArchiveBuilder sampleArchive(const SampleOptions& options);

}  // namespace archive_builder
