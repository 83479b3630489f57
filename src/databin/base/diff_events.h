// The diff's events: the two archives, each entry that differs or is damaged, the mod folder's
// result and the closing counts.
#pragma once

#include <cstdint>
#include <string_view>

#include "databin/base/entry_problem.h"

namespace databin {

enum class DiffSide { Old, New };

// A diff begins: the archives as typed and their entry counts.
struct DiffBeginEvent {
    std::string_view oldPath;
    std::string_view newPath;
    std::uint64_t oldCount = 0;
    std::uint64_t newCount = 0;
};

// An entry of the archive at `archivePath`, the diff's `side`, is damaged.
struct DiffFaultEvent {
    DiffSide side = DiffSide::Old;
    std::string_view archivePath;
    EntryProblem problem;
};

enum class DiffChange { Changed, Added, Removed };

// Entry `entryNumber` differs: `name` is the unpack's, of the archive that has it (of the new
// one when both do); a size is that of the side that has the entry.
struct EntryDiffersEvent {
    DiffChange change = DiffChange::Changed;
    std::uint32_t entryNumber = 0;
    std::string_view name;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
};

// The mod folder `path` holds files and may not be written into; nothing is written.
struct OutputFolderNotEmptyEvent {
    std::string_view path;
};

// What the mod folder `path` received: `files` written, `added` of the diff's entries skipped by
// a folder import; or, when `failed`, a file could not be written and the `files` written before
// it are removed again.
struct ModFolderEvent {
    std::string_view path;
    std::uint64_t files = 0;
    std::uint64_t added = 0;
    bool failed = false;
};

// The diff's closing counts.
struct DiffSummaryEvent {
    std::uint64_t changed = 0;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t unchanged = 0;
};

}  // namespace databin
