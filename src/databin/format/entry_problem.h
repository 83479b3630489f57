// What can be wrong with one entry, and the error line that reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The problem in words, as the error line gives it after "Entry N: ", e.g.
// "its stored bytes run past the end of the file (5 of 9 bytes)."
std::string describeProblem(const EntryProblem& problem);

// A short fixed key for the fault, as machine-readable output names it ("storedPastEnd" ...).
std::string_view faultKey(EntryFault fault);

// Prints "ERROR!! Entry N: " and the description, and a line end, to standard output.
void printProblem(const EntryProblem& problem);

}  // namespace databin
