// Names and paths taken from an archive, made fit to print in a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace databin {

// `bytes` with every control byte (0x00..0x1F and 0x7F) and every C1 control in UTF-8 (C2 80 to
// C2 9F, both bytes) written as "\xNN", two lower-case hex digits, so that a name can neither
// break a message's line nor steer the terminal. Every other byte is kept as it is.
std::string printable(std::string_view bytes);

// `bytes` with every byte outside printable ASCII (0x20..0x7E) written as "\xNN": text that is
// valid UTF-8 whatever the name holds, and that gives the name back, since output names never
// hold a backslash.
std::string printableAscii(std::string_view bytes);

}  // namespace databin
