// What the window says and shows, decided without a window: its title, the job line and the
// progress bar, the status bar's parts, the questions it asks and the messages of the selection
// rules, the list's sort order. The view only turns these into controls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/base/entry_problem.h"
#include "gui/model/archive_rows.h"
#include "gui/model/job_queue.h"

namespace gui {

inline constexpr std::string_view kWindowTitle = "databin";

// What a drop the window does not take gets instead.
inline constexpr std::string_view kDropNotAccepted =
    "Drop an archive to open it, a file onto an entry to replace it, or a folder (with its archive, or onto the "
    "archive shown) to put its files back.";

// "DATA.BIN - databin" with an archive open, else "databin".
std::string windowTitle(const std::string& archivePath);

// The line beside the progress bar: "Ready" when idle, else the job, its figures and whether it
// is being cancelled.
std::string jobLabel(const JobProgress& job);

// The progress bar: a marquee while a job gives no figures yet, else a position of 0 to
// kProgressRange; empty when no job runs, so that a finished job does not look half done.
inline constexpr int kProgressRange = 1000;
struct ProgressBar {
    bool marquee = false;
    int position = 0;
    bool operator==(const ProgressBar&) const = default;
};
ProgressBar progressBar(const JobProgress& job);
// Whether the Cancel button can stop something now.
bool canCancel(const JobProgress& job);

// The question before closing while a job runs that Cancel would stop (closing stops it, an
// update then rolled back); nothing when the window can simply close (short jobs are waited for).
std::optional<std::string> closeQuestion(const JobProgress& job);

// A byte count with thousands separators: "1,234,567".
std::string byteCount(std::uint64_t bytes);

// The status bar's parts: the rows shown (and the needle they hold), the archive's content and
// unused bytes, the selection.
std::array<std::string, 4> statusTexts(const ArchiveRows& rows, const std::optional<std::string>& foundNeedle,
                                       const std::vector<std::size_t>& selectedRows);
// What the Extract selection command says when the selection does not fit it (nothing when it does).
std::optional<std::string> extractSelectionProblem(std::size_t selectedCount);
// What the Replace command says when not exactly one row is selected.
std::optional<std::string> replaceSelectionProblem(std::size_t selectedCount);
// The question before a file dropped onto a row replaces that entry; a dropped archive was more
// likely meant to be opened, which the question says.
std::string replaceQuestion(std::uint32_t entryNumber, std::string_view entryName, std::string_view filePath,
                            bool fileIsArchive);

// The start of a folder's dry run for the question before putting it back: its first
// kPreviewLines lines, and "..." when there are more (the messages pane has them all).
inline constexpr std::size_t kPreviewLines = 25;
std::string previewStart(const std::string& lines);

// The order a click on `clicked`'s heading sorts in: the other way round when the rows are
// sorted by it already, else ascending.
bool ascendingAfterClick(const ArchiveRows& rows, Column clicked);
// The arrow the heading of `column` shows: none for the columns the rows are not sorted by.
enum class SortArrow { None, Up, Down };
SortArrow sortArrow(const ArchiveRows& rows, Column column);

// The line after an extract that was cancelled: the entries written before it are kept.
std::string extractCancelledLine(const std::string& outDir);

// The damaged entries' pane: each entry's line as the verify prints it.
std::string damagedText(const std::vector<databin::EntryProblem>& damaged);

// The recent archives' menu lines: "&1 path", ...
std::string recentMenuText(std::size_t index, std::string_view path);

}  // namespace gui
