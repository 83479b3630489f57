// Hex lines: fixed columns, so that a monospace font lines them up.
#include "gui/model/hex_lines.h"

#include <algorithm>

namespace gui {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

int offsetDigits(std::uint64_t contentSize) {
    int digits = 1;
    for (std::uint64_t last = contentSize > 0 ? contentSize - 1 : 0; last >= 16; last >>= 4) ++digits;
    return std::max(digits, 8);
}

HexLine hexLine(std::uint64_t offset, databin::ByteView bytes, int digits) {
    HexLine line;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) line.offset += kDigits[offset >> shift & 0xF];
    for (std::size_t i = 0; i < kHexLineBytes; ++i) {
        if (i > 0) line.hex += i == 8 ? "  " : " ";
        if (i < bytes.size()) {
            line.hex += kDigits[bytes[i] >> 4];
            line.hex += kDigits[bytes[i] & 0xF];
            line.chars += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
        } else {
            line.hex += "  ";  // the last line's columns stay where the others have them
        }
    }
    return line;
}

std::string lineText(const HexLine& line) { return line.offset + "  " + line.hex + "  " + line.chars; }

}  // namespace gui
