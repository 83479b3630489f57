// What the library reports while it works, as typed facts handed to a sink the caller gives (as
// progress goes to a ProgressObserver): the library never prints; a renderer makes the words,
// the console's lines or a window's rows. Each event is a small struct made on the stack; the
// texts it names are views that live as long as the call to report().
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "databin/base/entry_problem.h"

namespace databin {

// One entry is damaged: its record or its content, with the numbers of what is wrong.
struct EntryFaultEvent {
    EntryProblem problem;
};

// The unpack has reached entry `entryNumber` (a multiple of a hundred past the first).
struct UnpackCountEvent {
    std::uint32_t entryNumber = 0;
};

// An entry's output file could not be written; `isArchive` when it names the archive being read.
struct OutputFileFailedEvent {
    std::uint32_t entryNumber = 0;
    std::string_view path;
    bool isArchive = false;
};

// The folder the entries go to could not be made (or is not a folder).
struct OutputFolderFailedEvent {
    std::string_view path;
};

// The extract's closing line: `written` of the archive's `entryCount` entries went to `outDir`,
// or, when `nothingSelected`, the selectors picked no entry and `outDir` was not created.
struct ExtractSummaryEvent {
    std::uint64_t written = 0;
    std::uint64_t entryCount = 0;
    std::string_view outDir;
    bool nothingSelected = false;
};

// The verify's closing count.
struct VerifySummaryEvent {
    std::uint64_t checked = 0;
    std::uint64_t damaged = 0;
    std::uint64_t decodedBytes = 0;
};

using Event = std::variant<EntryFaultEvent, UnpackCountEvent, OutputFileFailedEvent, OutputFolderFailedEvent,
                           ExtractSummaryEvent, VerifySummaryEvent>;

// Receives the events of one operation, in the order they happen, on the thread that called the
// operation.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void report(const Event& event) = 0;
};

}  // namespace databin
