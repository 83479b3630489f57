// The hex view's lines: each shows 16 bytes of content as its offset, the bytes in hex and the
// bytes as characters, so that a list can ask for any line of an entry of any size.
#pragma once

#include <cstdint>
#include <string>

#include "databin/format/byte_order.h"

namespace gui {

inline constexpr std::uint64_t kHexLineBytes = 16;

struct HexLine {
    std::string offset;  // "0000a3f0": 8 hex digits, more when the content needs them
    std::string hex;     // "48 65 6c 6c 6f 0a 00 ff  ..." with a wider gap after the eighth byte
    std::string chars;   // "Hello..." with '.' for every byte that is no printable ASCII
    bool operator==(const HexLine&) const = default;
};

// The hex digits every offset of a `contentSize`-byte content is written with: 8, or as many
// as its last offset needs.
int offsetDigits(std::uint64_t contentSize);

// The line of the bytes `bytes` (16, fewer on the last line) that lie at `offset`.
HexLine hexLine(std::uint64_t offset, databin::ByteView bytes, int digits);

// The line as one text, as it is copied: offset, hex and characters two blanks apart.
std::string lineText(const HexLine& line);

}  // namespace gui
