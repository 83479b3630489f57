// Little-endian integers in byte buffers: bounds-checked reads, and writes into fixed records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace databin {

using ByteView = std::span<const std::uint8_t>;

// Little-endian u32 at `pos`, or nullopt when the 4 bytes are not all there.
inline std::optional<std::uint32_t> readU32le(ByteView bytes, std::size_t pos) {
    if (pos > bytes.size() || bytes.size() - pos < 4) return std::nullopt;  // subtract; never add
    return std::uint32_t{bytes[pos]} | std::uint32_t{bytes[pos + 1]} << 8 | std::uint32_t{bytes[pos + 2]} << 16 |
           std::uint32_t{bytes[pos + 3]} << 24;
}

// Little-endian u64 at `pos`, or nullopt when the 8 bytes are not all there.
inline std::optional<std::uint64_t> readU64le(ByteView bytes, std::size_t pos) {
    const auto low = readU32le(bytes, pos);
    const auto high = pos <= SIZE_MAX - 4 ? readU32le(bytes, pos + 4) : std::nullopt;
    if (!low || !high) return std::nullopt;
    return std::uint64_t{*low} | std::uint64_t{*high} << 32;
}

inline void writeU32le(std::span<std::uint8_t, 4> out, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void writeU64le(std::span<std::uint8_t, 8> out, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace databin
