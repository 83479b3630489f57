// The entries of a drag and the writing of their files, through the library's extract.
#include "gui/model/drag_out.h"

#include <algorithm>

#include "databin/read/extract.h"
#include "gui/model/message_events.h"
#include "gui/model/window_texts.h"
#include "platform/thread_count.h"

namespace gui {

// Collects the entries behind the selected rows and writes them as files through the library's
// extract. draggedEntries() takes a snapshot of numbers, names and total size, so the rows may
// change afterwards; the paths and the progress decision and title are worked out from that
// snapshot alone. writeEntryFiles() works from the archive's path and the entry numbers and does
// not use the rows.
DraggedEntries draggedEntries(const ArchiveRows& rows, const std::vector<std::size_t>& selectedRows) {
    std::vector<std::size_t> inEntryOrder = selectedRows;
    std::sort(inEntryOrder.begin(), inEntryOrder.end(), [&rows](std::size_t a, std::size_t b) {
        return rows.entryAt(a).entryNumber < rows.entryAt(b).entryNumber;
    });
    DraggedEntries dragged;
    for (const std::size_t row : inEntryOrder) {
        const databin::ListedEntry& entry = rows.entryAt(row);
        dragged.entryNumbers.push_back(entry.entryNumber);
        dragged.names.push_back(entry.name);
        dragged.contentBytes += entry.size;
    }
    return dragged;
}

std::vector<std::string> draggedPaths(const DraggedEntries& dragged, const std::string& dir, char separator) {
    std::vector<std::string> paths;
    for (const std::string& name : dragged.names) {
        // The new element starts as a copy of dir and is extended in place, so "out", '/' and
        // "a.dds" give "out/a.dds".
        std::string& path = paths.emplace_back(dir);
        path += separator;
        path += name;
    }
    return paths;
}

bool dropShowsProgress(const DraggedEntries& dragged) {
    // Either limit suffices: 200 tiny entries show progress, and so does a single entry of
    // 67,108,864 bytes (64 MiB).
    return dragged.entryNumbers.size() >= kQuietDropEntries || dragged.contentBytes >= kQuietDropBytes;
}

std::string dropProgressTitle(const DraggedEntries& dragged) {
    return "Writing " + byteCount(dragged.entryNumbers.size()) + " entries";
}

std::string dropProgressLine(const databin::WalkProgress& progress) {
    return byteCount(progress.entriesDone) + " of " + byteCount(progress.entryCount) + " entries, " +
           byteCount(progress.contentBytes) + " bytes";
}

bool writeEntryFiles(const std::string& archivePath, const std::vector<std::uint32_t>& entryNumbers,
                     const std::string& dir, std::string& lines, databin::ProgressObserver* progress) {
    MessageEvents events;
    const databin::ReadOutcome outcome =
        databin::extractEntries(archivePath, dir, selectionOf(entryNumbers), events, progress, platform::threadCount());
    // Set before the outcome is judged, so the caller has the messages of a failed extract too;
    // earlier content of lines is replaced.
    lines = events.lines();
    return outcome == databin::ReadOutcome::Sound && (progress == nullptr || !progress->stopRequested());
}

}  // namespace gui
