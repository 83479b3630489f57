// Reading the entry-number word of the ngpcImport command.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// The entry number of a command word, read as strtoul reads base 10 and kept to 32 bits:
// leading white space and one sign are skipped; a magnitude above 4294967295 gives 4294967295;
// a minus sign negates modulo 2^32. A word without digits, or with anything after its digits,
// gives nothing: it is a slip of the keyboard, not entry 0 or entry 12.
std::optional<std::uint32_t> parseDestFileId(std::string_view word);

}  // namespace cli
