// The window's model: the open archive and its rows, the actions on it (each queued as a job on
// the library's own functions), the messages those print, the damaged entries the last check
// found and the recent archives. Platform-free: the window turns its messages into calls here
// and shows what changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "databin/base/entry_problem.h"
#include "gui/model/archive_rows.h"
#include "gui/model/job_queue.h"
#include "gui/model/recent_archives.h"

namespace gui {

// What putting a folder back would do: the dry run's lines, and whether it could run at all.
struct FolderPreview {
    std::string dir;
    std::string archive;  // the archive it was compared with
    std::string lines;
    bool usable = false;  // false: the dry run refused or failed (its lines say why)
};

class ArchiveBrowser {
public:
    // `notify` is called from any thread when there is something new to show: the window then
    // calls update() on its own thread. A job's progress is notified at most once per
    // `progressEvery` (see JobQueue).
    explicit ArchiveBrowser(std::function<void()> notify,
                            std::chrono::milliseconds progressEvery = std::chrono::milliseconds(100));

    // Opens the archive at `path` (on the worker): its rows replace the shown ones when done.
    void open(const std::string& path);
    // Reads the open archive again.
    void reload();
    const std::string& archivePath() const { return archivePath_; }
    bool hasArchive() const { return !archivePath_.empty(); }

    ArchiveRows& rows() { return rows_; }
    const ArchiveRows& rows() const { return rows_; }

    // Writes the entries `entryNumbers` (every entry when empty) into `outDir`, as ngpcExtract.
    void extract(const std::vector<std::uint32_t>& entryNumbers, const std::string& outDir);
    // Checks every entry as ngpcVerify; the damaged ones go to damaged().
    void verify();
    // Searches the entries the filter picks for `needle`, as ngpcFind (with --ignore-case, with
    // --utf16), printing its lines; once done, the rows show only the entries that hold it, until
    // showAllFound().
    void find(const std::string& needle, bool ignoreCase, bool utf16);
    // What the rows were last narrowed to: the needle searched for, or nothing.
    const std::optional<std::string>& foundNeedle() const { return foundNeedle_; }
    void showAllFound();
    // The updates below can be cancelled (jobs().cancel()): what they wrote is then rolled back
    // and the archive is byte for byte as before.
    //
    // Makes the file at `filePath` the content of entry `entryNumber`, as ngpcImport; `done`, if
    // given, is told on the window's thread whether the entry was replaced.
    void replaceEntry(std::uint32_t entryNumber, const std::string& filePath,
                      std::function<void(bool replaced)> done = {});
    // Runs the folder import's dry run of `dir` (ngpcImportDir --dry-run) on the worker; once
    // done, takeFolderPreview() gives its lines, for the user to see before anything is written.
    // With another `archive` than the one shown, that archive is opened first.
    void previewFolder(const std::string& dir, const std::string& archive = {});
    // The dry run done last, once: the window shows it and asks.
    std::optional<FolderPreview> takeFolderPreview();
    // Puts the files of `dir` back into their entries, as ngpcImportDir; with a `backupDir`, as
    // ngpcImportDir --backup: the entries about to be replaced are written there first.
    void importFolder(const std::string& dir, const std::string& backupDir = {});
    // What compact() would reclaim, in words.
    std::string compactPreview() const;
    // Rewrites the archive without its unused bytes, as ngpcCompact.
    void compact();

    JobQueue& jobs() { return jobs_; }
    // Every message the actions printed, in order, as the command-line tool prints them.
    const std::string& messages() const { return messages_; }
    // The damaged entries the last check met, in the order it reported them.
    const std::vector<databin::EntryProblem>& damaged() const { return damaged_; }
    RecentArchives& recent() { return recent_; }

    // Applies the results of the jobs done since the last call; true when any was applied (the
    // rows, messages or damaged entries may have changed).
    bool update() { return jobs_.applyFinished(); }

private:
    void appendMessages(const std::string& text);

    std::string archivePath_;
    ArchiveRows rows_;
    std::string messages_;
    std::vector<databin::EntryProblem> damaged_;
    std::optional<std::string> foundNeedle_;
    std::optional<FolderPreview> folderPreview_;
    RecentArchives recent_;
    JobQueue jobs_;  // last: its worker is stopped before the rest goes
};

}  // namespace gui
