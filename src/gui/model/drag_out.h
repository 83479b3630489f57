// Rows dragged out of the window: the entries they show become files under the unpack's names,
// written only once they are dropped, into a folder of the window's own that the drop target then
// copies from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "databin/base/progress.h"
#include "gui/model/archive_rows.h"

namespace gui {

struct DraggedEntries {
    std::vector<std::uint32_t> entryNumbers;  // rising
    std::vector<std::string> names;           // each entry's file name, in the same order
    std::uint64_t contentBytes = 0;
};
// The entries of the selected `rows`, in entry order, whatever order the rows are shown in.
DraggedEntries draggedEntries(const ArchiveRows& rows, const std::vector<std::size_t>& selectedRows);

// The paths the drop target receives: `dir` joined with each name by `separator`.
std::vector<std::string> draggedPaths(const DraggedEntries& dragged, const std::string& dir, char separator);

// A drop of this many entries or bytes shows its progress while the files are written, with a
// Cancel that leaves the target without any of them; smaller ones are written at once.
inline constexpr std::size_t kQuietDropEntries = 200;
inline constexpr std::uint64_t kQuietDropBytes = 64ull << 20;
bool dropShowsProgress(const DraggedEntries& dragged);
// The progress window's title and lines.
std::string dropProgressTitle(const DraggedEntries& dragged);
std::string dropProgressLine(const databin::WalkProgress& progress);

// Writes the entries `entryNumbers` of the archive at `archivePath` into `dir` under the unpack's
// names, as ngpcExtract does. True when every file was written and `progress` did not stop it;
// `lines` gets what the extract printed.
bool writeEntryFiles(const std::string& archivePath, const std::vector<std::uint32_t>& entryNumbers,
                     const std::string& dir, std::string& lines, databin::ProgressObserver* progress = nullptr);

}  // namespace gui
