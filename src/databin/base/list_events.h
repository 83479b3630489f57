// The list's events: the archive's header, each entry with its facts, and the closing totals.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "databin/base/entry_problem.h"

namespace databin {

// How many entries are of one kind, and their content bytes.
struct KindCount {
    std::string kind;
    std::uint64_t entries = 0;
    std::uint64_t contentBytes = 0;
};

// A list begins: the archive's length and its header's fields.
struct ListBeginEvent {
    std::uint64_t archiveSize = 0;
    std::uint32_t tableBase = 0;
    std::uint32_t dataBase = 0;
    std::uint32_t fileCount = 0;
};

// Entry `entryNumber`, named `name` (the unpack's output name without its folder, as bytes), of
// `kind` (what its first bytes tell), with what a list sees wrong with it: its record, its stored
// range, the start of its stream.
struct EntryListedEvent {
    std::uint32_t entryNumber = 0;
    std::string_view name;
    std::string_view kind;
    std::uint32_t size = 0;
    std::uint32_t storedSize = 0;
    bool compressed = false;
    std::uint64_t dataPos = 0;
    std::uint32_t recordPos = 0;
    std::span<const EntryProblem> problems;
};

// The list's totals; `kinds` most entries first, then by kind.
struct ListSummaryEvent {
    std::uint64_t entryCount = 0;
    std::uint64_t contentBytes = 0;
    std::uint64_t archiveSize = 0;
    std::uint64_t unusedBytes = 0;
    std::span<const KindCount> kinds;
};

}  // namespace databin
