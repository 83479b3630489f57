// Writing the backup: every file created new and written, flushed and closed on the closer pool
// while the next is written, then the folder flushed once; on any failure every file written so far is removed, so that
// no partial backup stands in the way of the next attempt. Entries are read in bounded pieces.
#include "databin/write/backup.h"

#include <algorithm>

#include "databin/format/entry_reader.h"
#include "databin/store/folder_path.h"
#include "databin/write/content_match.h"
#include "databin/write/entry_names.h"
#include "platform/closer_pool.h"

namespace databin {
namespace {

// True when the regular file at `path` holds exactly the content entry `entryNumber` has now;
// `problem` receives the entry's problem, if any.
bool holdsContent(const std::string& path, EntryReader& reader, std::uint32_t entryNumber,
                  std::optional<EntryProblem>& problem) {
    const std::optional<platform::File> file = platform::File::openRegularNoFollow(path);
    const std::optional<std::uint64_t> size = file ? file->size() : std::nullopt;
    return size && matchContent(*file, *size, reader, entryNumber, &problem) == ContentMatch::Same;
}

// Writes the content of entry `entryNumber`, piece by piece, into `file`; `problem` receives the
// entry's problem, if any.
bool writeContent(platform::File& file, EntryReader& reader, std::uint32_t entryNumber,
                  std::optional<EntryProblem>& problem) {
    bool written = true;
    reader.readBounded(entryNumber, [&](ByteView piece, bool last, const std::optional<EntryProblem>& found) {
        written = written && file.write(piece.data(), piece.size());
        if (last) problem = found;
    });
    return written;
}

// The events of a backup stopped by a damaged entry.
void reportDamaged(const EntryProblem& problem, EventSink& events) {
    events.report(EntryFaultEvent{problem});
    events.report(BackupDamagedEvent{problem.entryNumber});
}

void removeAll(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) (void)platform::removeFile(path);  // best effort: the failure is reported
}

// For each of `names`, whether a file of that name is in `backupDir` already holding exactly the
// entry's content now: it is kept. Nothing, after its event, when one holds anything else
// (NameTaken in `refusal`), or when `wholeOnly` and an entry read here is damaged (Damaged).
std::optional<std::vector<bool>> keptFiles(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                                           const std::vector<std::string>& names, EntryReader& reader, bool wholeOnly,
                                           BackupResult& refusal, EventSink& events) {
    std::vector<bool> kept(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string path = joinPath(backupDir, names[i]);
        if (platform::pathKindOf(path) == platform::PathKind::Missing) continue;
        std::optional<EntryProblem> problem;
        kept[i] = holdsContent(path, reader, entryNumbers[i], problem);
        if (problem && wholeOnly) {
            reportDamaged(*problem, events);
            refusal = BackupResult::Damaged;
            return std::nullopt;
        }
        if (kept[i]) continue;
        events.report(BackupNameTakenEvent{backupDir, names[i]});
        refusal = BackupResult::NameTaken;
        return std::nullopt;
    }
    return kept;
}

}  // namespace

std::vector<std::string> backupNames(const std::vector<std::uint32_t>& entryNumbers, const DataBin& dataBin,
                                     const platform::File& archive) {
    EntryReader reader(dataBin, archive);
    std::vector<std::string> names;
    names.reserve(entryNumbers.size());
    for (const std::uint32_t entryNumber : entryNumbers) names.push_back(archiveEntryName(reader, entryNumber).name);
    return names;
}

BackupResult checkBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         bool wholeOnly, EventSink& events) {
    EntryReader reader(dataBin, archive);
    BackupResult refusal = BackupResult::Written;
    if (!keptFiles(backupDir, entryNumbers, names, reader, wholeOnly, refusal, events)) return refusal;
    for (std::size_t i = 0; i < entryNumbers.size() && wholeOnly; ++i) {
        std::optional<EntryProblem> problem;
        reader.readBounded(entryNumbers[i], [&](ByteView, bool last, const std::optional<EntryProblem>& found) {
            if (last) problem = found;
        });
        if (problem) {
            reportDamaged(*problem, events);
            return BackupResult::Damaged;
        }
    }
    return BackupResult::Written;
}

BackupResult writeBackup(const std::string& backupDir, const std::vector<std::uint32_t>& entryNumbers,
                         const std::vector<std::string>& names, const DataBin& dataBin, const platform::File& archive,
                         const std::string& archivePath, bool wholeOnly, EventSink& events) {
    EntryReader reader(dataBin, archive);
    BackupResult refusal = BackupResult::Written;
    const std::optional<std::vector<bool>> kept =
        keptFiles(backupDir, entryNumbers, names, reader, wholeOnly, refusal, events);
    if (!kept) return refusal;
    if (!makeDirs(backupDir) || !platform::isDirectory(backupDir)) {
        events.report(BackupFailedEvent{backupDir, archivePath, BackupStep::CreateFolder});
        return BackupResult::Failed;
    }
    std::vector<std::string> created;  // removed again on failure; a kept file is not ours to remove
    // Each file written is flushed and closed on the closer pool while the next is written:
    // flushed one after the other, each would wait for its own commit of the file system;
    // flushed side by side, they share commits.
    platform::CloserPool closer;
    const auto removeWritten = [&] {
        (void)closer.finish();  // closed before their removal, as Windows needs
        removeAll(created);
    };
    const auto fail = [&](const std::string& path) {
        removeWritten();
        events.report(BackupFailedEvent{path, archivePath, BackupStep::WriteFile});
        return BackupResult::Failed;
    };
    for (std::size_t i = 0; i < entryNumbers.size(); ++i) {
        const std::string path = joinPath(backupDir, names[i]);
        // A kept file holds the content already, perhaps from a run cut short before its flush:
        // it is flushed with the others.
        std::optional<platform::File> file =
            (*kept)[i] ? platform::File::openForOverwrite(path) : platform::File::createNew(path);
        if (!file) return fail(path);
        if (!(*kept)[i]) created.push_back(path);
        std::optional<EntryProblem> problem;
        const bool written = (*kept)[i] || writeContent(*file, reader, entryNumbers[i], problem);
        if (!written || (problem && wholeOnly)) {
            file.reset();  // closed before its removal
            if (!written) return fail(path);
            removeWritten();
            reportDamaged(*problem, events);
            return BackupResult::Damaged;
        }
        closer.close(std::move(*file), i, path, /*flushFirst=*/true);
    }
    if (const std::vector<platform::FailedClose> failed = closer.finish(); !failed.empty()) {
        return fail(failed.front().path);
    }
    // The folder holds the new names, and its parent the folder itself when it was just made.
    if (!names.empty() &&
        !(platform::syncFolderOf(joinPath(backupDir, names.back())) && platform::syncFolderOf(backupDir))) {
        removeAll(created);
        events.report(BackupFailedEvent{backupDir, archivePath, BackupStep::WriteFolder});
        return BackupResult::Failed;
    }
    return BackupResult::Written;
}

}  // namespace databin
