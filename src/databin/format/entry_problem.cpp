// The texts of entry problems.
#include "databin/format/entry_problem.h"

#include <cinttypes>
#include <cstdio>

namespace databin {
namespace {

// Puts an entry problem into a sentence and its fault into a fixed key. Both switches list the
// same faults, and a value outside them gives an empty result.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char text[160];  // the longest text, with two 20-digit numbers, fits with room to spare
    // The arguments go through C varargs, so their number, order and width must match the pattern.
    // A text too long for the array would be cut short, not written past it.
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

std::string describeProblem(const EntryProblem& problem) {
    switch (problem.fault) {
        case EntryFault::RecordPastEnd:
            // Here count is a file position, padded to at least eight hex digits: 0x1A0 prints as
            // 0x000001A0.
            return format("its record at 0x%08" PRIX64 " runs past the end of the file.", problem.count);
        case EntryFault::StoredPastEnd:
            return format("its stored bytes run past the end of the file (%" PRIu64 " of %" PRIu64 " bytes).",
                          problem.count, problem.expected);
        case EntryFault::StreamDamaged:
            return format("its zlib stream is damaged after %" PRIu64 " of %" PRIu64 " bytes.", problem.count,
                          problem.expected);
        case EntryFault::StreamTooLong:
            // The readers pass a count of 0 with this fault, so only the limit is printed.
            return format("its zlib stream holds more than %" PRIu64 " bytes.", problem.expected);
        case EntryFault::StreamTooShort:
            return format("its zlib stream holds %" PRIu64 " bytes, not %" PRIu64 ".", problem.count, problem.expected);
        case EntryFault::NoMemory:
            return format("not enough memory for %" PRIu64 " bytes.", problem.count);
    }
    return {};
}

// The keys are string literals, so a returned view stays valid for the whole run.
std::string_view faultKey(EntryFault fault) {
    switch (fault) {
        case EntryFault::RecordPastEnd:
            return "recordPastEnd";
        case EntryFault::StoredPastEnd:
            return "storedPastEnd";
        case EntryFault::StreamDamaged:
            return "streamDamaged";
        case EntryFault::StreamTooLong:
            return "streamTooLong";
        case EntryFault::StreamTooShort:
            return "streamTooShort";
        case EntryFault::NoMemory:
            return "noMemory";
    }
    return {};
}

}  // namespace databin
