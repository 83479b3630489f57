// What can be wrong with one entry, as a fact with its numbers: the fault events carry it, and
// format/entry_problem.h gives its words.
#pragma once

#include <cstdint>

namespace databin {

enum class EntryFault {
    RecordPastEnd,   // `count` is the record's position
    StoredPastEnd,   // `count` of `expected` stored bytes are in the file
    StreamDamaged,   // the stream broke after `count` of `expected` decoded bytes
    StreamTooLong,   // the stream holds more than `expected` bytes
    StreamTooShort,  // the stream holds `count` bytes, not `expected`
    NoMemory,        // `count` bytes could not be allocated
};

struct EntryProblem {
    std::uint32_t entryNumber = 0;
    EntryFault fault = EntryFault::StreamDamaged;
    std::uint64_t count = 0;
    std::uint64_t expected = 0;
    bool operator==(const EntryProblem&) const = default;
};

}  // namespace databin
