// The window's texts and the choices behind them, each from the model's state alone.
#include "gui/model/window_texts.h"

#include <algorithm>
#include <cmath>

#include "render/event_lines.h"

namespace gui {

std::string windowTitle(const std::string& archivePath) {
    return archivePath.empty() ? std::string(kWindowTitle) : archivePath + " - " + std::string(kWindowTitle);
}

std::string jobLabel(const JobProgress& job) {
    // The job's figures follow only while it runs, so text left over from a finished job does not
    // show after "Ready".
    std::string text = job.running ? job.title : "Ready";
    if (job.running && !job.text.empty()) text += ": " + job.text;
    if (job.cancelRequested) text += " (cancelling)";
    return text;
}

ProgressBar progressBar(const JobProgress& job) {
    if (!job.running) return {};
    if (!job.measured) return {true, 0};
    // Clamped first, so a fraction a little over 1 cannot push the bar past kProgressRange; 0.3336
    // becomes position 334.
    const double fraction = std::clamp(job.fraction, 0.0, 1.0);
    return {false, static_cast<int>(std::lround(fraction * kProgressRange))};
}

// Once a cancel is requested this turns false, so the same job is not cancelled twice.
bool canCancel(const JobProgress& job) { return job.running && job.cancellable && !job.cancelRequested; }

std::optional<std::string> closeQuestion(const JobProgress& job) {
    if (!job.running || !job.cancellable) return std::nullopt;
    return job.title +
           " is still running.\n\nStop it and close? An update stopped so is rolled back: the archive stays as it was.";
}

std::string byteCount(std::uint64_t bytes) {
    const std::string digits = std::to_string(bytes);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from it to the end are a multiple of three:
        // "1234567" gets them at i = 1 (six left) and i = 4 (three left). The test for i = 0 keeps
        // "123456" from starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::array<std::string, 4> statusTexts(const ArchiveRows& rows, const std::optional<std::string>& foundNeedle,
                                       const std::vector<std::size_t>& selectedRows) {
    // The first number counts the rows now shown, the second every entry of the listing, so the
    // two differ while a filter hides some.
    std::string shown =
        std::to_string(rows.rowCount()) + " of " + std::to_string(rows.listing().entries.size()) + " entries";
    if (foundNeedle) shown += " holding \"" + *foundNeedle + "\"";
    return {
        shown,
        byteCount(rows.listing().contentBytes) + " content bytes",
        byteCount(rows.listing().unusedBytes) + " unused bytes",
        std::to_string(selectedRows.size()) + " selected, " + byteCount(rows.contentBytes(selectedRows)) + " bytes",
    };
}

std::optional<std::string> extractSelectionProblem(std::size_t selectedCount) {
    if (selectedCount != 0) return std::nullopt;
    return "Select the entries to extract first, or use Extract all.";
}

std::optional<std::string> replaceSelectionProblem(std::size_t selectedCount) {
    if (selectedCount == 1) return std::nullopt;
    return "Select the one entry to replace.";
}

std::string replaceQuestion(std::uint32_t entryNumber, std::string_view entryName, std::string_view filePath,
                            bool fileIsArchive) {
    std::string question = "Replace entry " + std::to_string(entryNumber) + " (" + std::string(entryName) + ") with " +
                           std::string(filePath) + "?";
    if (fileIsArchive) question += "\n\nThat file is itself a databin archive.";
    return question;
}

// `cut` moves to just past each newline found. Text that runs out within kPreviewLines lines comes
// back whole, and so does text whose last newline is the one just found: exactly 25 lines get no
// "...", while a 26th line is cut off and replaced by it.
std::string previewStart(const std::string& lines) {
    std::size_t cut = 0;
    for (std::size_t line = 0; line < kPreviewLines; ++line) {
        cut = lines.find('\n', cut);
        if (cut == std::string::npos || cut + 1 == lines.size()) return lines;
        ++cut;
    }
    return lines.substr(0, cut) + "...\n";
}

bool ascendingAfterClick(const ArchiveRows& rows, Column clicked) {
    // Another column gives true at once; the column already sorted by gives the opposite of its
    // present order.
    return rows.sortColumn() != clicked || !rows.ascending();
}

SortArrow sortArrow(const ArchiveRows& rows, Column column) {
    if (rows.sortColumn() != column) return SortArrow::None;
    return rows.ascending() ? SortArrow::Up : SortArrow::Down;
}

std::string extractCancelledLine(const std::string& outDir) {
    return "Cancelled; the entries extracted before it stay in " + outDir + ".\n";
}

std::string damagedText(const std::vector<databin::EntryProblem>& damaged) {
    std::string text;
    // Nothing is put between the entries here, so the line breaks have to come from
    // render::lineOf.
    for (const databin::EntryProblem& problem : damaged) text += render::lineOf(databin::EntryFaultEvent{problem});
    return text;
}

std::string recentMenuText(std::size_t index, std::string_view path) {
    // The '&' makes the digit after it the menu item's access key. Indexes count from 0 and the
    // menu from 1, so index 0 gives "&1 path".
    std::string text(1, '&');
    text += std::to_string(index + 1);
    text += ' ';
    return text += path;
}

}  // namespace gui
